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

    JpegScanSource(QIODevice &device, const std::function<bool()> &shouldStop);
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
    // Asks the caller whether to stop: if so, the data end here.
    void PollStop();
    bool Stopped() const { return myStopped; }

private:
    void fill();

    QIODevice &myDevice;
    const std::function<bool()> &myShouldStop;
    QByteArray myPiece;
    const char *myBytes = nullptr;
    qsizetype myAt = 0;
    qsizetype myEnd = 0;
    bool myEnded = false;
    bool myStopped = false;
};
