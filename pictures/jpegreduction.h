#pragma once

#include <optional>

#include <QSize>

#include "pictures/decodedpicture.h"

class DecodeControl;
class QIODevice;

// Decodes a JPEG reduced to the size it is shown, reading its device in large pieces: the
// JPEG library decodes compressed data on its fast path only while it holds a few kilobytes
// of it, and Qt's reader hands it a file 4 KB at a time, which makes a large picture take a
// sixth longer. The reduction is Qt's: the library decodes at the smallest eighth of the
// size that covers the bound, and the rest is scaled smoothly.
//
// The decode takes what it needs from the budget first, waiting for it. A picture whose
// decode would need more than the whole budget (a progressive one holds all its coefficients,
// whatever the reduction) is shown from its first scans instead. A picture with more scans
// than any encoder writes, or whose decode passes its work bound, is shown as far as it was
// decoded by then.
class JpegReduction final
{
public:
    static constexpr int MostScans = 100;

    // The picture fitted within the bound (never enlarged). nullopt, leaving the picture to
    // Qt's reader, when the device does not start like a JPEG (nothing is read then) or the
    // JPEG has four colour channels, which Qt's reader converts in its own way.
    static std::optional<DecodedPicture> Read(
        QIODevice &device, QSize bound, const DecodeControl &control);
};
