#include "pictures/picturedecoder.h"

#include <algorithm>

#include <QFile>
#include <QImageReader>
#include <QtEndian>

#include "pictures/controlledfile.h"
#include "pictures/decodecontrol.h"
#include "pictures/decoderjob.h"
#include "pictures/jpegreduction.h"
#include "pictures/pngreduction.h"
#include "platform/downloadmachinery.h"

namespace {

// Most of Qt's readers make the whole picture, up to eight bytes a pixel, or four and a
// buffer of the format's own as large, before it is cut or scaled.
constexpr qint64 readerBytesPerPixel = 8;
// The least share of a decoder process: a reader needs some memory of its own whatever the
// picture's size, and a header may tell less than it holds (an icon's entry of 16 by 16
// pixels holds a whole PNG of its own).
constexpr qint64 leastShare = 16 * 1024 * 1024;

const QByteArray pngStart = QByteArrayLiteral("\x89PNG\r\n\x1a\n");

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

// The share of a decoder process for what the reader needs: at least the least share, at
// most the whole budget.
qint64 shareOf(qint64 bytes, const DecodeControl &control)
{
    return std::min(std::max(bytes, leastShare), control.BudgetBytes());
}

// What of a picture of the full size is decoded, and at which size: all of it fitted within
// the bound, or its middle at its own size. A reader that cannot tell the size makes the
// picture whole, which is then fitted within the bound.
DecoderJob::Cut cut(QSize full, QSize bound, bool centred)
{
    if (!full.isValid())
        return { {}, {}, bound };
    const QRect whole(QPoint(), full);
    if (!centred)
        return { whole, PictureDecoder::FitWithin(full, bound), bound };
    QRect middle(QPoint(), bound.boundedTo(full));
    middle.moveCenter(whole.center());
    return { middle, middle.size(), bound };
}

// A PNG stays in this process: it is reduced row by row, or read by Qt's reader at its own
// size, through the control's file.
DecodedPicture readPng(
    ControlledFile &file, QSize bound, bool centred, const DecodeControl &control)
{
    const QByteArray format = QByteArrayLiteral("png");
    QImageReader reader(&file, format);
    const QSize full = reader.size();
    const DecoderJob::Cut wanted = cut(full, bound, centred);
    if (full.isValid() && (wanted.region != QRect(QPoint(), full) || wanted.size != full))
        return PngReduction::Read(file.fileName(), wanted.region, wanted.size, control);
    // A reader that cannot tell the size beforehand gets a quarter of the budget.
    const qint64 bytes
        = full.isValid() ? readerBytes(format, full, full, 0) : control.BudgetBytes() / 4;
    if (bytes > control.BudgetBytes())
        return DecodedPicture::Described(full, format);
    const MemoryBudget::Share share = control.Take(bytes);
    if (!share)
        return DecodedPicture::Cancelled();
    QImage picture = reader.read();
    if (picture.isNull())
        return unread(control, full, format);
    const QSize size = full.isValid() ? full : picture.size();
    // A reader that could not tell the size beforehand gives the picture whole.
    if (!full.isValid())
        picture = picture.scaled(PictureDecoder::FitWithin(picture.size(), bound),
            Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return { DecodedPicture::Kind::Picture, std::move(picture), size, format };
}

// Every other format is read by Qt's readers in a decoder process, which the operating system
// bounds to the share taken for it: the reader's probe first, within the least share and the
// file that a WebP reader takes whole, then the picture, within the share that the probe
// tells it needs.
DecodedPicture readInDecoder(
    ControlledFile &file, QSize bound, bool centred, const DecodeControl &control)
{
    const qint64 end = bytesTheFormatNeeds(file);
    file.SetEnd(end);
    const qint64 takenWhole = end >= 0 ? file.size() : 0;
    DecoderJob job(control);
    const DecoderJob::Probe probe = job.Told(file.fileName(), end, shareOf(leastShare + takenWhole, control));
    if (probe.verdict)
        return *probe.verdict;
    const QSize full = probe.size;
    const DecoderJob::Cut wanted = cut(full, bound, centred);
    // A reader that cannot tell the size beforehand gets a quarter of the budget.
    const QSize made = madeSize(file, probe.format, full);
    const qint64 bytes = full.isValid() ? readerBytes(probe.format, made, wanted.size, file.size())
                                        : control.BudgetBytes() / 4;
    if (bytes > control.BudgetBytes())
        return DecodedPicture::Described(made, probe.format);
    return job.Read(file.fileName(), end, wanted, shareOf(bytes, control), probe);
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
                                          : read(path, bound, false, control);
}

DecodedPicture PictureDecoder::Fitted(QFile &file, QSize bound, const DecodeControl &control)
{
    if (std::optional<DecodedPicture> jpeg = FittedJpeg(file, bound, control))
        return *jpeg;
    return read(file.fileName(), bound, false, control);
}

std::optional<DecodedPicture> PictureDecoder::FittedJpeg(
    QIODevice &device, QSize bound, const DecodeControl &control)
{
    return JpegReduction::Read(device, bound, control);
}

DecodedPicture PictureDecoder::Centre(
    const QString &path, QSize canvas, const DecodeControl &control)
{
    return read(path, canvas, true, control);
}

DecodedPicture PictureDecoder::read(
    const QString &path, QSize bound, bool centred, const DecodeControl &control)
{
    ControlledFile file(path, control);
    if (!file.Open())
        return {};
    if (file.peek(pngStart.size()) == pngStart)
        return readPng(file, bound, centred, control);
    return readInDecoder(file, bound, centred, control);
}
