#include "platform/httpexchange.h"

#include <algorithm>

#include <QFileDevice>
#include <QNetworkReply>

#include "platform/httpanswerrules.h"

namespace {

// The error that Qt derives from an HTTP status alone, when the answer itself arrived whole.
// Qt reports other failures with the same numbers (a body it could not decode is an unknown
// content error), so only the exact error for the status counts as an answer.
QNetworkReply::NetworkError errorOfStatus(int status)
{
    switch (status) {
    case 400:
    case 418:
        return QNetworkReply::ProtocolInvalidOperationError;
    case 401:
        return QNetworkReply::AuthenticationRequiredError;
    case 403:
        return QNetworkReply::ContentAccessDenied;
    case 404:
        return QNetworkReply::ContentNotFoundError;
    case 405:
        return QNetworkReply::ContentOperationNotPermittedError;
    case 407:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409:
        return QNetworkReply::ContentConflictError;
    case 410:
        return QNetworkReply::ContentGoneError;
    case 500:
        return QNetworkReply::InternalServerError;
    case 501:
        return QNetworkReply::OperationNotImplementedError;
    case 503:
        return QNetworkReply::ServiceUnavailableError;
    default:
        if (status > 500)
            return QNetworkReply::UnknownServerError;
        return status >= 400 ? QNetworkReply::UnknownContentError : QNetworkReply::NoError;
    }
}

HttpError errorFor(QNetworkReply::NetworkError error, int status)
{
    switch (error) {
    case QNetworkReply::NoError:
        return HttpError::None;
    case QNetworkReply::ConnectionRefusedError:
        return HttpError::ConnectionRefused;
    // A request that may not be sent twice cannot go out again after the server hung up.
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ContentReSendError:
        return HttpError::ConnectionClosed;
    case QNetworkReply::HostNotFoundError:
        return HttpError::HostNotFound;
    // Our own aborts are told apart before this, so a cancel comes from the transfer time-out.
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
        return HttpError::TimedOut;
    case QNetworkReply::SslHandshakeFailedError:
        return HttpError::SecureChannelFailed;
    case QNetworkReply::ProtocolFailure:
        return HttpError::ProtocolFailure;
    default:
        if (error == errorOfStatus(status))
            return HttpError::None;
        return error > QNetworkReply::UnknownProxyError ? HttpError::ProtocolFailure
                                                        : HttpError::NetworkFailure;
    }
}

// Whether the request asked for the content encoding that the answer names.
bool encodingAsked(const QNetworkReply &reply)
{
    return HttpAnswerRules::EncodingAsked(
        reply.rawHeader("Content-Encoding"), reply.request().rawHeader("Accept-Encoding"));
}

constexpr qint64 readAhead = 1024 * 1024;

} // namespace

HttpExchange::HttpExchange(QNetworkReply *reply, Body body, QIODevice *sink, qint64 maxBodyBytes)
    : myReply(reply)
    , mySink(sink)
    , myBody(body)
    , myMaxBodyBytes(std::max<qint64>(maxBodyBytes, 0))
    , myRoom(myMaxBodyBytes)
{
    // Qt's network thread would read ahead of us without limit, so that a fast endless
    // answer could fill memory faster than its body is passed on; with a bounded buffer it
    // waits for us.
    reply->setReadBufferSize(readAhead);
    connect(reply, &QNetworkReply::metaDataChanged, this, &HttpExchange::checkHead);
    connect(reply, &QIODevice::readyRead, this, &HttpExchange::drain);
    connect(reply, &QNetworkReply::finished, this, &HttpExchange::complete);
}

HttpExchange::~HttpExchange() = default;

void HttpExchange::abort(HttpError reason, const QString &message)
{
    if (myDone || myFailed)
        return;
    fail(reason, message);
    myReply->abort();
    complete();
}

void HttpExchange::fail(HttpError reason, const QString &message)
{
    myFailed = true;
    myResult.error = reason;
    myResult.message = message;
}

// An answer in an encoding that was not asked for ends before its body is taken. A HEAD
// answer names the encoding of a body that does not come.
void HttpExchange::checkHead()
{
    if (myFailed || myReply->operation() == QNetworkAccessManager::HeadOperation
        || encodingAsked(*myReply))
        return;
    refuse(HttpError::ProtocolFailure,
        HttpAnswerRules::UnaskedEncodingMessage(myReply->rawHeader("Content-Encoding")));
}

// Qt does not take an abort from inside its announcement of the headers, so the exchange
// takes nothing more from now on and ends on the next turn of the event loop.
void HttpExchange::refuse(HttpError reason, const QString &message)
{
    fail(reason, message);
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!myDone) {
                myReply->abort();
                complete();
            }
        },
        Qt::QueuedConnection);
}

void HttpExchange::drain()
{
    // A reply that Qt has aborted on its time-out is closed and holds nothing more.
    if (myFailed || !myReply->isOpen())
        return;
    // Moderate pieces through one buffer: reading a whole large body at once costs a big
    // allocation per file, which fragments the heap over a long series.
    constexpr qint64 pieceSize = 64 * 1024;
    char piece[pieceSize];
    qint64 read = 0;
    while ((read = myReply->read(piece, pieceSize)) > 0) {
        const qint64 taken = std::min(read, myRoom);
        if (!pass(piece, taken)) {
            abort(HttpError::WriteFailed, HttpAnswerRules::WriteFailedMessage());
            return;
        }
        myRoom -= taken;
        if (taken < read) {
            abort(HttpError::TooLarge, HttpAnswerRules::TooLargeMessage(myMaxBodyBytes));
            return;
        }
    }
}

bool HttpExchange::pass(const char *data, qint64 size)
{
    switch (myBody) {
    case Body::Keep:
        myResult.body.append(data, size);
        return true;
    case Body::IntoSink:
        return mySink && mySink->write(data, size) == size;
    case Body::Discard:
        return true;
    }
    Q_UNREACHABLE();
}

bool HttpExchange::flushSink()
{
    // A file holds bytes back in its buffer; a full disk shows only when they go out.
    auto *file = qobject_cast<QFileDevice *>(mySink.data());
    return !file || file->flush();
}

void HttpExchange::complete()
{
    if (myDone)
        return;
    drain();
    if (myDone) // a failed write has ended the exchange already
        return;
    if (!myFailed && myBody == Body::IntoSink && !flushSink())
        fail(HttpError::WriteFailed, HttpAnswerRules::WriteFailedMessage());
    myResult.status = myReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    myResult.headers = HttpHeaders(myReply->rawHeaderPairs());
    if (!myFailed) {
        myResult.error = errorFor(myReply->error(), myResult.status);
        if (!myResult.ok())
            myResult.message = myReply->errorString();
    }
    myReply->disconnect(this);
    myReply.reset();
    myDone = true;
    emit finished();
}
