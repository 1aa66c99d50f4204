#pragma once

#include <QSize>
#include <QString>

#include "pictures/decodedpicture.h"

class DecodeControl;
class PictureRequest;
class PictureSource;

// Decodes picture files at the size they are shown, by their content whatever their names.
// Every decode takes its memory from the control's budget before it allocates, waiting for
// it, and counts its work: a JPEG is reduced while it is decoded and a PNG row by row, and
// the other formats are decoded whole by Qt's readers. A picture that the budget cannot hold
// is described rather than decoded, and a decode that passes its work bound gives what it has
// decoded by then, or a description.
class PictureDecoder final
{
public:
    // The picture as the request asks for it.
    static DecodedPicture Decode(
        const PictureSource &source, const PictureRequest &request, const DecodeControl &control);
    // The picture scaled down to fit the bound (never enlarged).
    static DecodedPicture Fitted(const QString &path, QSize bound, const DecodeControl &control);
    // What a canvas of that size shows of the picture at its own size, centred: the whole
    // picture when it fits, else its middle.
    static DecodedPicture Centre(const QString &path, QSize canvas, const DecodeControl &control);

private:
    // The picture fitted within the bound, or its middle at its own size when centred, by Qt's
    // readers in a decoder process.
    static DecodedPicture read(
        const QString &path, QSize bound, bool centred, const DecodeControl &control);
};
