#pragma once

#include <atomic>
#include <mutex>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>

class QIODevice;

// The body of a transfer on its way from the network thread into a device of the thread that
// made the pipe: the network thread hands each piece over as it arrives, and the pipe writes
// it into the device on its own thread, on a later turn of that thread's event loop. What
// waits in the pipe is never more than the transfer takes of the body in all (its
// maxBodyBytes). Once the device has refused bytes the pipe takes nothing more, so that the
// transfer ends.
class HttpBodyPipe final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HttpBodyPipe)

public:
    explicit HttpBodyPipe(QIODevice *sink);
    ~HttpBodyPipe() override;

    // Network thread: false, taking nothing, once the device has refused bytes.
    bool push(QByteArray piece);
    // The pipe's thread, once the transfer has ended: writes what still waits and flushes a
    // file; false when the device refused any of the body.
    bool finish();

private:
    void drain();

    QPointer<QIODevice> mySink;
    std::mutex myLock; // guards myPieces
    QList<QByteArray> myPieces;
    std::atomic<bool> myRefused = false;
};
