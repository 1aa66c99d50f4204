#pragma once

#include <memory>

#include <QObject>
#include <QPointer>

#include "platform/httpresult.h"

class QIODevice;
class QNetworkReply;

// One request under way. It owns the reply, passes the body on as it arrives (into a device,
// into the result, or nowhere) and tells its outcome once, through finished().
//
// It takes at most maxBodyBytes of the body: an answer that sends more fails with TooLarge,
// and nothing past the bound is passed on. An answer in a content encoding that the request
// did not ask for fails as well: its bytes are not what the link names, and nothing here
// decodes them.
//
// Heads and trailers are Qt's: it keeps no more of a head than HttpAnswerRules::MaxHeadBytes
// (past 256 KB, 100 fields or 100 KB in a field it drops the whole head, and the answer goes
// on as one without headers), and it reads no trailers: a chunked body ends at its last chunk.
// What it does not bound is reading a head that never ends: see the README.
class HttpExchange final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HttpExchange)

public:
    // Where the body goes.
    enum class Body { Keep, IntoSink, Discard };

    HttpExchange(QNetworkReply *reply, Body body, QIODevice *sink, qint64 maxBodyBytes);
    ~HttpExchange() override;

    bool isDone() const { return myDone; }
    // Ends the request at once; the reason stands in the result.
    void abort(HttpError reason, const QString &message);
    // The outcome, valid once finished() has been emitted.
    HttpResult takeResult() { return std::move(myResult); }

signals:
    void finished();

private:
    struct LaterDeleter
    {
        void operator()(QObject *object) const { object->deleteLater(); }
    };

    void fail(HttpError reason, const QString &message);
    void checkHead();
    void refuse(HttpError reason, const QString &message);
    void drain();
    bool pass(const char *data, qint64 size);
    bool flushSink();
    void complete();

    std::unique_ptr<QNetworkReply, LaterDeleter> myReply;
    QPointer<QIODevice> mySink;
    const Body myBody;
    const qint64 myMaxBodyBytes;
    qint64 myRoom; // bytes of body still taken
    HttpResult myResult;
    bool myFailed = false; // the outcome is ours, not the reply's
    bool myDone = false;
};
