/*
 * Serves a JPEG's bytes from a window, myBytes from myAt to myEnd, which fill() replaces once it
 * is used up. The window is a piece read from the device or, after the data end, a fixed end of
 * image marker served again and again, so readers need no check for the end. A stop takes the same
 * path as a device that runs out.
 */
#include "pictures/jpegscansource.h"

#include <cstring>

#include <QIODevice>

namespace {

// As the JPEG reduction reads: a device that blocks until bytes arrive is asked seldom, and the
// caller is asked whether to stop at each piece.
constexpr qsizetype pieceBytes = 64 * 1024;

} // namespace

JpegScanSource::JpegScanSource(QIODevice &device, const ShouldStop &shouldStop)
    : myDevice(device)
    , myShouldStop(shouldStop)
    , myPiece(pieceBytes, Qt::Uninitialized)
{ }

void JpegScanSource::fill()
{
    static const char endOfData[] = { char(0xFF), char(EndOfImage) };
    PollStop();
    const qint64 got = myEnded ? 0 : myDevice.read(myPiece.data(), myPiece.size());
    // A failed read, which gives -1, ends the data just as an empty one does.
    myEnded = got <= 0;
    myBytes = myEnded ? endOfData : myPiece.constData();
    myAt = 0;
    myEnd = myEnded ? qsizetype(sizeof endOfData) : qsizetype(got);
}

void JpegScanSource::PollStop(qint64 work)
{
    if (myEnded || !myShouldStop || !myShouldStop(work))
        return;
    myStopped = true;
    myEnded = true;
    // Drops the unread rest of the window, so that the next read calls fill() and gets the marker.
    myAt = myEnd;
}

void JpegScanSource::Read(QByteArray &bytes, int count)
{
    bytes.resize(count);
    for (qsizetype done = 0; done < count;) {
        if (myAt == myEnd)
            fill();
        const qsizetype part = qMin(count - done, myEnd - myAt);
        std::memcpy(bytes.data() + done, myBytes + myAt, size_t(part));
        myAt += part;
        done += part;
    }
}

int JpegScanSource::NextMarker()
{
    for (;;) {
        const void *found = nullptr;
        while (!found) {
            if (myAt == myEnd)
                fill();
            found = std::memchr(myBytes + myAt, 0xFF, size_t(myEnd - myAt));
            // Steps past the 0xFF even when it is the window's last byte; Byte() then takes the
            // code from the next one.
            myAt = found ? static_cast<const char *>(found) - myBytes + 1 : myEnd;
        }
        int code = Byte();
        while (code == 0xFF)
            code = Byte();
        if (code != 0)
            return code;
    }
}
