#include "download/picturedecoder.h"

#include <algorithm>

#include <QFile>
#include <QImageReader>

#include "download/jpegreduction.h"
#include "download/pngreduction.h"
#include "platform/downloadmachinery.h"

namespace {

constexpr int megabyte = 1024 * 1024;

} // namespace

QThreadPool *PictureDecoder::Pool()
{
    return &DownloadMachinery::Current().Decoding();
}

QSize PictureDecoder::FitWithin(QSize size, QSize bound)
{
    if (size.isEmpty() || bound.isEmpty())
        return {};
    if (size.width() <= bound.width() && size.height() <= bound.height())
        return size;
    const QSize fitted = size.scaled(bound, Qt::KeepAspectRatio);
    return { std::max(1, fitted.width()), std::max(1, fitted.height()) };
}

QImage PictureDecoder::Fitted(const QString &path, QSize bound)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? Fitted(file, bound) : read(path, {}, bound);
}

QImage PictureDecoder::Fitted(QFile &file, QSize bound)
{
    if (std::optional<QImage> jpeg = FittedJpeg(file, bound))
        return *jpeg;
    return read(file.fileName(), {}, bound);
}

std::optional<QImage> PictureDecoder::FittedJpeg(QIODevice &device, QSize bound)
{
    return JpegReduction::Read(device, bound, MaxDecodeBytes);
}

QImage PictureDecoder::Centre(const QString &path, QSize canvas)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QSize full = reader.size();
    if (!full.isValid())
        return read(path, {}, canvas);
    QRect region(QPoint(), canvas.boundedTo(full));
    region.moveCenter(QRect(QPoint(), full).center());
    return read(path, region, region.size());
}

// Qt's own limit would refuse a large picture by its full size even where only a part of it,
// or a reduction, is allocated: the bound here is on what is decoded.
void PictureDecoder::limit(QImageReader &reader)
{
    reader.setAllocationLimit(int(MaxDecodeBytes / megabyte));
}

// An empty region is the whole picture, and its size is then a bound to fit within.
QImage PictureDecoder::read(const QString &path, QRect region, QSize size)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    limit(reader);
    const QSize full = reader.size();
    if (full.isValid()) {
        const QRect whole(QPoint(), full);
        if (region.isEmpty()) {
            region = whole;
            size = FitWithin(full, size);
        }
        if (reader.format() == "png" && (region != whole || size != full))
            return PngReduction::Read(path, region, size);
        if (region != whole)
            reader.setClipRect(region);
        if (size != region.size())
            reader.setScaledSize(size);
    }
    QImage picture = reader.read();
    // A reader that could not tell the size beforehand gives the picture whole.
    if (!full.isValid() && !picture.isNull())
        return picture.scaled(FitWithin(picture.size(), size), Qt::IgnoreAspectRatio,
            Qt::SmoothTransformation);
    return picture;
}
