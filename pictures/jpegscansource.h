#pragma once

#include <functional>

#include <QByteArray>
#include <QtGlobal>

class QIODevice;

// The bytes of a JPEG, read from its device in large pieces and never sought, and its markers
// found as the JPEG library finds them. When the data end, or the caller says to stop, end of
// image markers follow without end, as in the library's own sources: whatever it would make
// of a segment or scan cut short, the same is made of it here.
class JpegScanSource final
{
public:
    static constexpr int EndOfImage = 0xD9;
    // Asked whether to stop, with the samples decoded since it was last asked.
    using ShouldStop = std::function<bool(qint64 work)>;

    JpegScanSource(QIODevice &device, const ShouldStop &shouldStop);
    Q_DISABLE_COPY_MOVE(JpegScanSource)

    int Byte()
    {
        if (myAt == myEnd)
            fill();
        return quint8(myBytes[myAt++]);
    }
    void Read(QByteArray &bytes, int count);
    // The code of the next marker, passing what comes before it (stray bytes, fill bytes and
    // stuffed zeros).
    int NextMarker();
    // Tells the caller of the work done since it was last asked and asks whether to stop: if
    // so, the data end here.
    void PollStop(qint64 work = 0);
    bool Stopped() const { return myStopped; }

private:
    void fill();

    QIODevice &myDevice;
    const ShouldStop &myShouldStop;
    QByteArray myPiece;
    const char *myBytes = nullptr;
    qsizetype myAt = 0;
    qsizetype myEnd = 0;
    bool myEnded = false;
    bool myStopped = false;
};
