#pragma once

#include <memory>

#include <QObject>
#include <QPointer>

#include "platform/httpresult.h"

class QIODevice;
class QNetworkReply;

// One request under way. It owns the reply, passes the body on as it arrives (into a device,
// or into the result when there is none) and tells its outcome once, through finished().
class HttpExchange final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HttpExchange)

public:
    HttpExchange(QNetworkReply *reply, QIODevice *sink);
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
    void drain();
    bool flushSink();
    void complete();

    std::unique_ptr<QNetworkReply, LaterDeleter> myReply;
    QPointer<QIODevice> mySink;
    const bool myKeepsBody;
    HttpResult myResult;
    bool myFailed = false; // the outcome is ours, not the reply's
    bool myDone = false;
};
