#pragma once

#include <optional>

#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>

class QFile;
class QIODevice;
class QImageReader;
class QThreadPool;

// Decodes picture files at the size they are shown, by their content whatever their names.
// A decode allocates at most MaxDecodeBytes, whatever the size that the file claims: a JPEG
// is reduced while it is decoded, a PNG row by row, and the other formats are decoded whole
// within that bound.
class PictureDecoder final
{
public:
    static constexpr qint64 MaxDecodeBytes = 256 * 1024 * 1024;

    // The picture scaled down to fit the bound (never enlarged); null when the file holds no
    // picture that decodes within the bound.
    static QImage Fitted(const QString &path, QSize bound);
    // The same of a file already open for reading.
    static QImage Fitted(QFile &file, QSize bound);
    // The same of a JPEG read from a device, which may be sequential; nullopt when the device
    // holds no JPEG or one that only the path decoder reads (JpegReduction::Read).
    static std::optional<QImage> FittedJpeg(QIODevice &device, QSize bound);
    // What a canvas of that size shows of the picture at its own size, centred: the whole
    // picture when it fits, else its middle.
    static QImage Centre(const QString &path, QSize canvas);

    // The size fitting within the bound with the proportions of size, never larger than size.
    static QSize FitWithin(QSize size, QSize bound);

    // Where pictures are decoded and encoded in the background, one on each core.
    static QThreadPool *Pool();

private:
    static QImage read(const QString &path, QRect region, QSize size);
    static void limit(QImageReader &reader);
};
