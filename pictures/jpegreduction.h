#pragma once

#include <optional>

#include "pictures/decodedpicture.h"

class DecodeControl;
class PictureRequest;
class PictureSource;

// Decodes a JPEG with the JPEG library at the size it is shown, reading its file in large
// pieces: the library decodes compressed data on its fast path only while it holds a few
// kilobytes of it. The library decodes at the smallest eighth of the size that covers the
// request, and its rows are averaged down as they come, so that what the decode holds follows
// the size shown and not the size the file claims.
//
// What a decode costs follows its data: once they end, the rest of the picture stays grey
// and nothing more is decoded. A picture of more scans than any encoder writes, or whose
// decode passes its work bound, is shown as far as it was decoded by then; the JPEG scan
// preview judges such a picture alike. A picture that the library holds whole while it
// decodes (a progressive one) and the budget cannot hold, a progressive one reduced by an
// eighth, and one of twelve bits, which the library here does not decode, are shown from the
// DC values of their first scans. Sampling factors that do not divide the largest ones, which
// the library refuses, make no picture at any size.
class JpegReduction final
{
public:
    // nullopt, leaving the picture to the other decoders, when the file cannot be opened or
    // does not start like a JPEG, or the JPEG has four colour channels, which Qt's reader
    // converts in its own way.
    static std::optional<DecodedPicture> Read(
        const PictureSource &source, const PictureRequest &request, const DecodeControl &control);
};
