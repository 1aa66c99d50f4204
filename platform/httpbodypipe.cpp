#include "platform/httpbodypipe.h"

#include <QFileDevice>
#include <QIODevice>

#include "platform/threadhandoff.h"

HttpBodyPipe::HttpBodyPipe(QIODevice *sink)
    : mySink(sink)
{ }

HttpBodyPipe::~HttpBodyPipe() = default;

bool HttpBodyPipe::push(QByteArray piece)
{
    if (myRefused)
        return false;
    bool first = false;
    {
        const std::lock_guard lock(myLock);
        first = myPieces.isEmpty();
        myPieces.append(std::move(piece));
    }
    // One turn of the event loop writes every piece that arrived before it. The pieces pass
    // under the lock; the call itself is made here and run and deleted on the pipe's thread,
    // in an order that only Qt's event queue keeps.
    if (first) {
        const ThreadHandOff::Unseen unseen;
        QMetaObject::invokeMethod(this, &HttpBodyPipe::drain, Qt::QueuedConnection);
    }
    return true;
}

bool HttpBodyPipe::finish()
{
    drain();
    // A file holds bytes back in its buffer; a full disk shows only when they go out.
    auto *file = qobject_cast<QFileDevice *>(mySink.data());
    if (!myRefused && file && !file->flush())
        myRefused = true;
    return !myRefused;
}

void HttpBodyPipe::drain()
{
    QList<QByteArray> pieces;
    {
        const std::lock_guard lock(myLock);
        pieces.swap(myPieces);
    }
    for (const QByteArray &piece : pieces) {
        if (myRefused || !mySink || mySink->write(piece) != piece.size()) {
            myRefused = true;
            return;
        }
    }
}
