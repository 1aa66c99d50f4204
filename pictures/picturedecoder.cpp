#include "pictures/picturedecoder.h"

#include <algorithm>
#include <memory>
#include <optional>

#include <QFile>
#include <QtEndian>

#include "pictures/controlledfile.h"
#include "pictures/decodecontrol.h"
#include "pictures/decoderjob.h"
#include "pictures/decoderprocesses.h"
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
// The least share of a decoder process: a reader needs some memory of its own whatever the
// picture's size, and a header may tell less than it holds (an icon's entry of 16 by 16
// pixels holds a whole PNG of its own).
constexpr qint64 leastShare = 16 * 1024 * 1024;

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
    const PictureRequest request
        = centred ? PictureRequest::Centre(bound) : PictureRequest::Fitted(bound);
    return { request.RegionOf(full), request.SizeOf(full), bound };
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
    const DecoderJob::Probe probe
        = job.Told(file.fileName(), end, shareOf(leastShare + takenWhole, control));
    if (probe.verdict)
        return *probe.verdict;
    const QSize full = probe.size;
    const DecoderJob::Cut wanted = cut(full, bound, centred);
    // A reader that cannot tell the size beforehand gets an even part of the budget among the
    // decoder processes, so that all of them can work at once.
    const QSize made = madeSize(file, probe.format, full);
    const qint64 bytes = full.isValid()
        ? readerBytes(probe.format, made, wanted.size, file.size())
        : control.BudgetBytes() / DecoderProcesses::MostProcesses();
    if (bytes > control.BudgetBytes())
        return DecodedPicture::Described(made, probe.format);
    return job.Read(file.fileName(), end, wanted, shareOf(bytes, control), probe);
}

} // namespace

DecodedPicture PictureDecoder::Decode(
    const PictureSource &source, const PictureRequest &request, const DecodeControl &control)
{
    if (std::optional<DecodedPicture> jpeg = JpegReduction::Read(source, request, control))
        return *jpeg;
    if (isPng(source))
        return PngReduction::Read(source.Path(), request, control);
    return read(source.Path(), request.Size(), request.IsCentre(), control);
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

DecodedPicture PictureDecoder::read(
    const QString &path, QSize bound, bool centred, const DecodeControl &control)
{
    ControlledFile file(path, control);
    if (!file.Open())
        return {};
    return readInDecoder(file, bound, centred, control);
}
