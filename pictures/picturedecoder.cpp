#include "pictures/picturedecoder.h"

#include <algorithm>

#include <QFile>
#include <QImageReader>
#include <QtEndian>

#include "pictures/controlledfile.h"
#include "pictures/decodecontrol.h"
#include "pictures/jpegreduction.h"
#include "pictures/pngreduction.h"
#include "platform/downloadmachinery.h"

namespace {

// Most of Qt's readers make the whole picture, up to eight bytes a pixel, or four and a
// buffer of the format's own as large, before it is cut or scaled.
constexpr qint64 readerBytesPerPixel = 8;

// A WebP file is read whole by its reader; its RIFF header tells how long it is.
qint64 bytesTheFormatNeeds(QFile &file)
{
    const QByteArray header = file.peek(12);
    if (header.size() < 12 || !header.startsWith("RIFF") || header.mid(8, 4) != "WEBP")
        return -1;
    return 8 + qint64(qFromLittleEndian<quint32>(header.constData() + 4));
}

// The size of the picture that the reader makes: Qt's GIF reader tells the size of the first
// frame but makes a picture of the whole logical screen that the header claims.
QSize madeSize(QFile &file, const QByteArray &format, QSize told)
{
    if (format != "gif" || !told.isValid())
        return told;
    const QByteArray header = file.peek(10);
    if (header.size() < 10)
        return told;
    const QSize screen(qFromLittleEndian<quint16>(header.constData() + 6),
        qFromLittleEndian<quint16>(header.constData() + 8));
    return told.expandedTo(screen);
}

// What a reader holds at its peak: the picture it makes, and a whole file it reads first.
qint64 readerBytes(const QByteArray &format, QSize full, QSize size, qint64 fileBytes)
{
    qint64 bytes = qint64(full.width()) * full.height() * readerBytesPerPixel
        + qint64(size.width()) * size.height() * 4;
    if (format == "webp")
        bytes += fileBytes;
    return bytes;
}

// A picture that the reader could not make within its work, once its header was sound, is
// described; a stop judges nothing.
DecodedPicture unread(const DecodeControl &control, QSize full, const QByteArray &format)
{
    if (control.Cancelled())
        return DecodedPicture::Cancelled();
    if (control.WorkDone() && full.isValid())
        return DecodedPicture::Described(full, format);
    return {};
}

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

DecodedPicture PictureDecoder::Fitted(
    const QString &path, QSize bound, const DecodeControl &control)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? Fitted(file, bound, control)
                                          : read(path, {}, bound, control);
}

DecodedPicture PictureDecoder::Fitted(QFile &file, QSize bound, const DecodeControl &control)
{
    if (std::optional<DecodedPicture> jpeg = FittedJpeg(file, bound, control))
        return *jpeg;
    return read(file.fileName(), {}, bound, control);
}

std::optional<DecodedPicture> PictureDecoder::FittedJpeg(
    QIODevice &device, QSize bound, const DecodeControl &control)
{
    return JpegReduction::Read(device, bound, control);
}

DecodedPicture PictureDecoder::Centre(
    const QString &path, QSize canvas, const DecodeControl &control)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QSize full = reader.size();
    if (!full.isValid())
        return read(path, {}, canvas, control);
    QRect region(QPoint(), canvas.boundedTo(full));
    region.moveCenter(QRect(QPoint(), full).center());
    return read(path, region, region.size(), control);
}

// An empty region is the whole picture, and its size is then a bound to fit within.
DecodedPicture PictureDecoder::read(
    const QString &path, QRect region, QSize size, const DecodeControl &control)
{
    ControlledFile file(path, control);
    if (!file.Open())
        return {};
    file.SetEnd(bytesTheFormatNeeds(file));
    QImageReader reader(&file);
    const QByteArray format = reader.format();
    const QSize full = reader.size();
    if (full.isValid()) {
        const QRect whole(QPoint(), full);
        if (region.isEmpty()) {
            region = whole;
            size = FitWithin(full, size);
        }
        if (format == "png" && (region != whole || size != full))
            return PngReduction::Read(path, region, size, control);
        if (region != whole)
            reader.setClipRect(region);
        if (size != region.size())
            reader.setScaledSize(size);
    }
    // A reader that cannot tell the size beforehand gets a quarter of the budget.
    const QSize made = madeSize(file, format, full);
    const qint64 bytes
        = full.isValid() ? readerBytes(format, made, size, file.size()) : control.BudgetBytes() / 4;
    if (bytes > control.BudgetBytes())
        return DecodedPicture::Described(made, format);
    const MemoryBudget::Share share = control.Take(bytes);
    if (!share)
        return DecodedPicture::Cancelled();
    QImage picture = reader.read();
    if (picture.isNull())
        return unread(control, full, format);
    // A reader that could not tell the size beforehand gives the picture whole.
    if (!full.isValid())
        picture = picture.scaled(
            FitWithin(picture.size(), size), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return { DecodedPicture::Kind::Picture, std::move(picture),
        full.isValid() ? full : picture.size(), format };
}
