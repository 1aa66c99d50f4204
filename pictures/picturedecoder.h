#pragma once

#include <optional>

#include <QSize>
#include <QString>

#include "pictures/decodedpicture.h"

class DecodeControl;
class QFile;
class QIODevice;
class QThreadPool;

// Decodes picture files at the size they are shown, by their content whatever their names.
// Every decode takes its memory from the control's budget before it allocates, waiting for
// it: a JPEG is reduced while it is decoded, a PNG row by row, and the other formats are
// decoded whole. A picture that the budget cannot hold is described rather than decoded,
// and a decode that passes its work bound gives what it has decoded by then, or a
// description.
class PictureDecoder final
{
public:
    // The picture scaled down to fit the bound (never enlarged).
    static DecodedPicture Fitted(const QString &path, QSize bound, const DecodeControl &control);
    // The same of a file already open for reading.
    static DecodedPicture Fitted(QFile &file, QSize bound, const DecodeControl &control);
    // The same of a JPEG read from a device, which may be sequential; nullopt when the device
    // holds no JPEG or one that only the path decoder reads (JpegReduction::Read).
    static std::optional<DecodedPicture> FittedJpeg(
        QIODevice &device, QSize bound, const DecodeControl &control);
    // What a canvas of that size shows of the picture at its own size, centred: the whole
    // picture when it fits, else its middle.
    static DecodedPicture Centre(const QString &path, QSize canvas, const DecodeControl &control);

    // The size fitting within the bound with the proportions of size, never larger than size.
    static QSize FitWithin(QSize size, QSize bound);

    // Where pictures are decoded and encoded in the background, one on each core.
    static QThreadPool *Pool();

private:
    // The picture fitted within the bound, or its middle at its own size when centred.
    static DecodedPicture read(
        const QString &path, QSize bound, bool centred, const DecodeControl &control);
};
