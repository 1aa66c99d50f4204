#pragma once

#include <QString>

#include "pictures/decodedpicture.h"

class DecodeControl;
class PictureRequest;

// Reads a PNG file row by row and averages a region of it down to a smaller picture, so that
// the memory needed is that of the result and one row, whatever the size of the picture:
// Qt's own PNG reader holds the whole picture before it scales it.
class PngReduction final
{
public:
    // The picture as the request asks for it; no picture when the file is no PNG or its data
    // is broken. An interlaced picture is read from its last pass, which holds every second
    // row whole. The memory comes from the control's budget; past its work the reduction
    // gives the rows read by then, and the rest is grey.
    static DecodedPicture Read(
        const QString &path, const PictureRequest &request, const DecodeControl &control);
};
