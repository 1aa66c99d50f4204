#include "pictures/picturedecoder.h"

#include <algorithm>
#include <memory>
#include <optional>

#include <QFile>
#include <QImageReader>
#include <QtEndian>

#include "pictures/controlledfile.h"
#include "pictures/decodecontrol.h"
#include "pictures/jpegreduction.h"
#include "pictures/picturerequest.h"
#include "pictures/picturesource.h"
#include "pictures/pngreduction.h"

namespace {

const QByteArray pngSignature = QByteArrayLiteral("\x89PNG\r\n\x1A\n");

bool isPng(const PictureSource &source)
{
    const std::unique_ptr<QIODevice> file = source.Open();
    return file && file->peek(pngSignature.size()) == pngSignature;
}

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

DecodedPicture PictureDecoder::Decode(
    const PictureSource &source, const PictureRequest &request, const DecodeControl &control)
{
    if (std::optional<DecodedPicture> jpeg = JpegReduction::Read(source, request, control))
        return *jpeg;
    if (isPng(source))
        return PngReduction::Read(source.Path(), request, control);
    if (request.IsCentre())
        return readCentre(source.Path(), request.Size(), control);
    return read(source.Path(), {}, request.Size(), control);
}

DecodedPicture PictureDecoder::Fitted(
    const QString &path, QSize bound, const DecodeControl &control)
{
    return Decode(PictureSource(path), PictureRequest::Fitted(bound), control);
}

DecodedPicture PictureDecoder::Centre(
    const QString &path, QSize canvas, const DecodeControl &control)
{
    return Decode(PictureSource(path), PictureRequest::Centre(canvas), control);
}

DecodedPicture PictureDecoder::readCentre(
    const QString &path, QSize canvas, const DecodeControl &control)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QSize full = reader.size();
    if (!full.isValid())
        return read(path, {}, canvas, control);
    const QRect region = PictureRequest::Centre(canvas).RegionOf(full);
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
            size = PictureRequest::FitWithin(full, size);
        }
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
        picture = picture.scaled(PictureRequest::FitWithin(picture.size(), size),
            Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return { DecodedPicture::Kind::Picture, std::move(picture),
        full.isValid() ? full : picture.size(), format };
}
