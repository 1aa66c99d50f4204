#include "platform/httpexchange.h"

#include <QFileDevice>
#include <QNetworkReply>

namespace {

// Errors that Qt derives from the HTTP status alone: the answer itself arrived whole.
bool isStatusError(QNetworkReply::NetworkError error)
{
    return (error >= QNetworkReply::ContentAccessDenied
               && error <= QNetworkReply::UnknownContentError
               && error != QNetworkReply::ContentReSendError)
        || error == QNetworkReply::ProtocolInvalidOperationError
        || (error >= QNetworkReply::InternalServerError
            && error <= QNetworkReply::UnknownServerError);
}

HttpError errorFor(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::NoError:
        return HttpError::None;
    case QNetworkReply::ConnectionRefusedError:
        return HttpError::ConnectionRefused;
    case QNetworkReply::RemoteHostClosedError:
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
        return isStatusError(error) ? HttpError::None : HttpError::NetworkFailure;
    }
}

} // namespace

HttpExchange::HttpExchange(QNetworkReply *reply, QIODevice *sink)
    : myReply(reply)
    , mySink(sink)
    , myKeepsBody(sink == nullptr)
{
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
        if (myKeepsBody) {
            myResult.body.append(piece, read);
        } else if (!mySink || mySink->write(piece, read) != read) {
            abort(HttpError::WriteFailed, tr("The body could not be written"));
            return;
        }
    }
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
    if (!myFailed && !myKeepsBody && !flushSink())
        fail(HttpError::WriteFailed, tr("The body could not be written"));
    myResult.status = myReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    myResult.headers = HttpHeaders(myReply->rawHeaderPairs());
    if (!myFailed) {
        myResult.error = errorFor(myReply->error());
        if (!myResult.ok())
            myResult.message = myReply->errorString();
    }
    myReply->disconnect(this);
    myReply.reset();
    myDone = true;
    emit finished();
}
