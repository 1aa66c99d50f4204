#pragma once

#include <optional>

#include <QImage>
#include <QSize>

class QIODevice;

// Decodes a JPEG reduced to the size it is shown, reading its device in large pieces: the
// JPEG library decodes compressed data on its fast path only while it holds a few kilobytes
// of it, and Qt's reader hands it a file 4 KB at a time, which makes a large picture take a
// sixth longer. The reduction is Qt's: the library decodes at the smallest eighth of the
// size that covers the bound, and the rest is scaled smoothly.
class JpegReduction final
{
public:
    // The picture fitted within the bound (never enlarged); null when its data is broken or
    // it would take more than maxBytes. nullopt, leaving the picture to Qt's reader, when
    // the device does not start like a JPEG (nothing is read then) or the JPEG has four
    // colour channels, which Qt's reader converts in its own way.
    static std::optional<QImage> Read(QIODevice &device, QSize bound, qint64 maxBytes);
};
