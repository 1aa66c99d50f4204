#include "pictures/decoder/decoderserver.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <new>

#include <QBuffer>
#include <QImageReader>
#include <QSemaphore>
#include <QThreadPool>

#include <malloc.h>
#include <unistd.h>

#include "pictures/decoder/outofmemory.h"
#include "pictures/decoder/readerfile.h"

using namespace DecoderProtocol;

namespace {

// The picture scaled down to fit the bound, never enlarged: a reader that could not tell its
// size beforehand, or told a smaller one, made it whole.
QImage fitted(const QImage &picture, QSize bound)
{
    if (picture.isNull() || bound.isEmpty()
        || (picture.width() <= bound.width() && picture.height() <= bound.height()))
        return picture;
    const QSize size = picture.size().scaled(bound, Qt::KeepAspectRatio).expandedTo({ 1, 1 });
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Reads or writes the bytes whole, as many at a time as the descriptor takes or gives.
template <typename Byte, typename Part> bool whole(Byte *bytes, qint64 size, Part part)
{
    while (size > 0) {
        const ssize_t moved = part(bytes, size_t(size));
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved <= 0)
            return false;
        bytes += moved;
        size -= moved;
    }
    return true;
}

// Qt's allocation limit, in whole megabytes; 0 would be none.
int megabytes(qint64 bytes)
{
    return int(
        std::clamp<qint64>((bytes + (1 << 20) - 1) >> 20, 1, std::numeric_limits<int>::max()));
}

QImage readPicture(const Request &request, const QString &path)
{
    ReaderFile file(path, request.end);
    if (!file.Open())
        return {};
    QImageReader reader(&file);
    reader.setDecideFormatFromContent(true);
    const QRect clip(request.clipX, request.clipY, request.clipWidth, request.clipHeight);
    if (!clip.isEmpty())
        reader.setClipRect(clip);
    if (request.scaledWidth > 0 && request.scaledHeight > 0)
        reader.setScaledSize({ request.scaledWidth, request.scaledHeight });
    return reader.read();
}

} // namespace

DecoderServer::DecoderServer(int requests, int answers)
    : myRequests(requests)
    , myAnswers(answers)
{ }

void DecoderServer::Prepare()
{
    QBuffer nothing;
    nothing.setData(QByteArray(16, '\0'));
    nothing.open(QIODevice::ReadOnly);
    QImageReader every(&nothing);
    every.setDecideFormatFromContent(true);
    every.canRead();
    QThreadPool *const pool = QThreadPool::globalInstance();
    pool->setMaxThreadCount(1);
    pool->setExpiryTimeout(-1);
    // Not waitForDone, which would end the thread again.
    QSemaphore started;
    pool->start([&started] { started.release(); });
    started.acquire();
}

int DecoderServer::Run()
{
    if (!rest())
        return 1;
    for (;;) {
        Request request;
        if (!receive(&request, sizeof request))
            return 0;
        if (request.pathBytes <= 0 || request.pathBytes > MostPathBytes)
            return 1;
        QByteArray path(request.pathBytes, Qt::Uninitialized);
        if (!receive(path.data(), path.size()))
            return 1;
        if (!serve(request, QFile::decodeName(path)) || !rest())
            return 1;
    }
}

bool DecoderServer::serve(const Request &request, const QString &path)
{
    // Qt's readers refuse a picture larger than this before they allocate it.
    QImageReader::setAllocationLimit(megabytes(request.allocationBytes));
    switch (request.ask) {
    case Ask::Probe:
        return probe(request, path);
    case Ask::Read:
        return read(request, path);
    }
    return false;
}

bool DecoderServer::probe(const Request &request, const QString &path)
{
    QByteArray format;
    QSize size(-1, -1);
    OutOfMemory::Watch();
    try {
        ReaderFile file(path, request.end);
        if (file.Open()) {
            QImageReader reader(&file);
            reader.setDecideFormatFromContent(true);
            format = reader.format().left(MostFormatBytes);
            size = reader.size();
        }
    } catch (const std::bad_alloc &) {
        OutOfMemory::Note();
    }
    OutOfMemory::Unwatch();
    Answer answer;
    answer.told = Told::Probed;
    answer.width = size.isValid() ? size.width() : -1;
    answer.height = size.isValid() ? size.height() : -1;
    answer.formatBytes = qint32(format.size());
    return send(&answer, sizeof answer) && send(format.constData(), format.size());
}

bool DecoderServer::read(const Request &request, const QString &path)
{
    QImage picture;
    QSize made;
    OutOfMemory::Watch();
    try {
        picture = readPicture(request, path);
        made = picture.size();
        picture = fitted(picture, { request.boundWidth, request.boundHeight });
    } catch (const std::bad_alloc &) {
        OutOfMemory::Note();
        picture = QImage();
    }
    OutOfMemory::Unwatch();
    return sendPicture(picture, made);
}

bool DecoderServer::sendPicture(const QImage &picture, QSize made)
{
    Answer answer;
    if (picture.isNull()) {
        answer.told = Told::NoPicture;
        return send(&answer, sizeof answer);
    }
    const QList<QRgb> colours = picture.colorTable().mid(0, MostColours);
    answer.told = Told::Picture;
    answer.width = made.width();
    answer.height = made.height();
    answer.imageWidth = picture.width();
    answer.imageHeight = picture.height();
    answer.imageFormat = qint32(picture.format());
    answer.bytesPerLine = qint32(picture.bytesPerLine());
    answer.colours = qint32(colours.size());
    return send(&answer, sizeof answer)
        && send(colours.constData(), colours.size() * qint64(sizeof(QRgb)))
        && send(picture.constBits(), picture.sizeInBytes());
}

bool DecoderServer::rest()
{
    // Large pictures were given back to the system as they were freed (see main); this gives
    // back what is left free at the top of the heap.
    malloc_trim(0);
    Answer resting;
    resting.told = Told::Resting;
    return send(&resting, sizeof resting);
}

bool DecoderServer::receive(void *data, qint64 size)
{
    return whole(static_cast<char *>(data), size,
        [this](char *bytes, size_t most) { return ::read(myRequests, bytes, most); });
}

bool DecoderServer::send(const void *data, qint64 size)
{
    return whole(static_cast<const char *>(data), size,
        [this](const char *bytes, size_t most) { return ::write(myAnswers, bytes, most); });
}
