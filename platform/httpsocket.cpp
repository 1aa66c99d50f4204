/*
 * Turns each call into a Request for the shared HttpFileTransfers and brings the outcome back to
 * the socket. Links and file descriptors are checked first, and a refused one yields a ready
 * future instead of a transfer. The awaitable calls end in awaitTransfer, which notes the status
 * and error that statusCode and errorCode report; startGetIntoFile hands out the bare future. One
 * owner number marks all requests of a socket, and Close cancels by it.
 */
#include "platform/httpsocket.h"

#include <algorithm>
#include <memory>

#include <fcntl.h>

#include <QCoreApplication>
#include <QFileDevice>
#include <QIODevice>

#include <qcoro/qcorofuture.h>

#include "platform/downloadmachinery.h"
#include "platform/filegrowth.h"
#include "platform/httpanswerrules.h"
#include "platform/httpbodypipe.h"

namespace {

// Identity: the body is what the link names, and the bound counts the bytes that arrive.
const QList<std::pair<QByteArray, QByteArray>> defaultHeaders {
    { "Accept", "*/*" },
    { "Accept-Language", "en" },
    { "Accept-Encoding", "identity" },
};

// A request that the caller sent without a User-Agent names this program.
QByteArray programAgent()
{
    const QString name = QCoreApplication::applicationName();
    const QString version = QCoreApplication::applicationVersion();
    // With name "App", version "2.1" gives "App/2.1"; without a version it is "App" and no slash.
    return (version.isEmpty() ? name : name + QLatin1Char('/') + version).toUtf8();
}

HttpResult refusedLink()
{
    HttpResult refused;
    refused.error = HttpError::UnsupportedUrl;
    refused.message = QCoreApplication::translate("HTTPSocket", "Only http and https links can be fetched");
    return refused;
}

bool isWebLink(const QUrl &url)
{
    const QString scheme = url.scheme();
    const bool web = scheme.compare(QLatin1String("http"), Qt::CaseInsensitive) == 0
        || scheme.compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    return web && url.isValid() && !url.host().isEmpty();
}

QByteArray encodeFormText(const QString &text)
{
    static constexpr QByteArrayView escaped = "%&=,/\\][{}`~-_()*^$#!+\r\n";
    QByteArray encoded;
    // Works on UTF-8 bytes: "a b&c" becomes "a+b%26c". A literal plus becomes %2B, so it cannot be
    // mistaken for a blank.
    for (const char c : text.toUtf8()) {
        if (c == ' ')
            encoded += '+';
        else if (escaped.contains(c))
            encoded += '%' + QByteArray(1, c).toHex().toUpper();
        else
            encoded += c;
    }
    return encoded;
}

} // namespace

HTTPSocket::HTTPSocket(QObject *parent)
    : QObject(parent)
    , myHeaders(defaultHeaders)
    , myTransferOwner(HttpFileTransfers::newOwner())
{ }

HTTPSocket::~HTTPSocket()
{
    Close();
}

void HTTPSocket::setRequestHeader(const QByteArray &name, const QByteArray &value)
{
    const auto same = std::find_if(myHeaders.begin(), myHeaders.end(),
        [&name](const auto &pair) { return pair.first.compare(name, Qt::CaseInsensitive) == 0; });
    // A replaced header keeps its place and first spelling: setting "accept" changes the value of
    // "Accept" and adds no second line.
    if (same == myHeaders.end())
        myHeaders.append({ name, value });
    else
        same->second = value;
}

void HTTPSocket::clearRequestHeaders()
{
    myHeaders = defaultHeaders;
}

QCoro::Task<HttpResult> HTTPSocket::getInto(
    const QUrl &url, QIODevice *sink, int timeoutSeconds, qint64 maxBodyBytes)
{
    Request request = newRequest(url, timeoutSeconds, maxBodyBytes);
    request.body = HttpFileTransfers::Body::IntoPipe;
    return perform(std::move(request), sink);
}

QCoro::Task<HttpResult> HTTPSocket::getIntoFile(
    const QUrl &url, QFileDevice &file, int timeoutSeconds, qint64 maxBodyBytes)
{
    return awaitTransfer(startGetIntoFile(url, file, timeoutSeconds, maxBodyBytes));
}

QFuture<HttpResult> HTTPSocket::startGetIntoFile(const QUrl &url, QFileDevice &file,
    int timeoutSeconds, qint64 maxBodyBytes, std::shared_ptr<FileGrowth> growth)
{
    // No transfer exists on the early returns to tell the growth of the end, so they must do it
    // themselves.
    if (!isWebLink(url)) {
        if (growth)
            growth->End();
        return QtFuture::makeReadyFuture(refusedLink());
    }
    // What the file holds back goes out first; the transfer writes after it.
    file.flush();
    // The duplicate shares the file's offset but survives the caller closing the file, and
    // close-on-exec keeps it out of programs started meanwhile. It is -1 when the file is not open
    // or no descriptor is left.
    const int descriptor = file.handle() < 0 ? -1 : fcntl(file.handle(), F_DUPFD_CLOEXEC, 0);
    if (descriptor < 0) {
        HttpResult unwritable;
        unwritable.error = HttpError::WriteFailed;
        unwritable.message = HttpAnswerRules::WriteFailedMessage();
        if (growth)
            growth->End();
        return QtFuture::makeReadyFuture(unwritable);
    }
    // The body stays at IntoFile, the default of Request. Once started, the transfer owns the
    // descriptor, so nothing here closes it.
    Request request = newRequest(url, timeoutSeconds, maxBodyBytes);
    request.fileDescriptor = descriptor;
    request.growth = std::move(growth);
    request.lowSpeedSeconds = myLowSpeedSeconds;
    return transfers().start(std::move(request));
}

QCoro::Task<HttpResult> HTTPSocket::get(const QUrl &url, int timeoutSeconds, qint64 maxBodyBytes)
{
    Request request = newRequest(url, timeoutSeconds, maxBodyBytes);
    request.body = HttpFileTransfers::Body::IntoResult;
    return perform(std::move(request));
}

QCoro::Task<HttpResult> HTTPSocket::GetHeaders(const QUrl &url, int timeoutSeconds)
{
    // An answer to HEAD has no body, hence a bound of 0.
    Request request = newRequest(url, timeoutSeconds, 0);
    request.method = HttpFileTransfers::Method::Head;
    request.body = HttpFileTransfers::Body::Nowhere;
    return perform(std::move(request));
}

QCoro::Task<HttpResult> HTTPSocket::post(
    const QUrl &url, const FormFields &form, int timeoutSeconds, qint64 maxBodyBytes)
{
    Request request = newRequest(url, timeoutSeconds, maxBodyBytes);
    request.method = HttpFileTransfers::Method::Post;
    request.form = encodeForm(form);
    request.body = HttpFileTransfers::Body::Nowhere;
    return perform(std::move(request));
}

void HTTPSocket::getAsync(const QUrl &url, int timeoutSeconds, qint64 maxBodyBytes)
{
    // The socket is the context of both the connection and the queued call, so neither runs once
    // it is destroyed. The link is captured by value because the caller's may be gone by then.
    QCoro::connect(
        get(url, timeoutSeconds, maxBodyBytes), this, [this, url](const HttpResult &result) {
            // Queued, so that a link refused at once is still announced after this call returns.
            QMetaObject::invokeMethod(
                this, [this, url, result] { announce(url, result); }, Qt::QueuedConnection);
        });
}

void HTTPSocket::Close()
{
    // A socket that has made no request has nothing to cancel. The transfers are kept, so requests
    // can still be made after Close.
    if (myTransfers)
        myTransfers->cancel(myTransferOwner);
}

QByteArray HTTPSocket::encodeForm(const FormFields &form)
{
    QByteArrayList pairs;
    // Fields q = "a b" and n = "1" give "q=a+b&n=1". The separators are unambiguous because both
    // are escaped inside names and values.
    for (const auto &[name, value] : form)
        pairs.append(encodeFormText(name) + '=' + encodeFormText(value));
    return pairs.join('&');
}

HttpFileTransfers::Request HTTPSocket::newRequest(
    const QUrl &url, int timeoutSeconds, qint64 maxBodyBytes) const
{
    Request request;
    request.url = url;
    // The headers are copied here, so later changes to the socket's headers leave a request under
    // way alone.
    request.headers = requestHeaders();
    request.timeoutSeconds = timeoutSeconds;
    request.maxBodyBytes = maxBodyBytes;
    request.owner = myTransferOwner;
    return request;
}

// A sink, when given, takes the body through a pipe, on this thread.
QCoro::Task<HttpResult> HTTPSocket::perform(Request request, QIODevice *sink)
{
    // Even a refused link passes through awaitTransfer, so that statusCode and errorCode report
    // it.
    if (!isWebLink(request.url))
        return awaitTransfer(QtFuture::makeReadyFuture(refusedLink()));
    // The transfer and awaitTransfer share the pipe: one fills it, the other finishes it.
    std::shared_ptr<HttpBodyPipe> pipe = sink ? std::make_shared<HttpBodyPipe>(sink) : nullptr;
    request.pipe = pipe;
    return awaitTransfer(transfers().start(std::move(request)), std::move(pipe));
}

QCoro::Task<HttpResult> HTTPSocket::awaitTransfer(
    QFuture<HttpResult> transfer, std::shared_ptr<HttpBodyPipe> pipe)
{
    const QPointer<HTTPSocket> self(this);
    HttpResult result = co_await transfer;
    // The sink's failure outranks what the transfer reported: a body that arrived whole but could
    // not be written is still WriteFailed. Status and headers stay as they arrived.
    if (pipe && !pipe->finish()) {
        result.error = HttpError::WriteFailed;
        result.message = HttpAnswerRules::WriteFailedMessage();
    }
    // The socket may have been destroyed meanwhile; then nothing of it is touched.
    if (self)
        remember(result);
    co_return result;
}

HttpFileTransfers &HTTPSocket::transfers()
{
    // Asked for once and then held, so all requests of the socket use the same transfers and Close
    // reaches each of them.
    if (!myTransfers)
        myTransfers = DownloadMachinery::Current().Transfers();
    return *myTransfers;
}

// The program's name unless the caller named an agent of its own.
QList<std::pair<QByteArray, QByteArray>> HTTPSocket::requestHeaders() const
{
    const bool agentSet = std::any_of(myHeaders.begin(), myHeaders.end(), [](const auto &pair) {
        return pair.first.compare("User-Agent", Qt::CaseInsensitive) == 0;
    });
    // The agent is added to a copy, so it never counts as one that the caller set.
    QList<std::pair<QByteArray, QByteArray>> headers = myHeaders;
    if (!agentSet)
        headers.append({ "User-Agent", programAgent() });
    return headers;
}

void HTTPSocket::remember(const HttpResult &result)
{
    // When requests overlap, the one that completes last overwrites the others.
    myStatus = result.status;
    myError = result.error;
}

void HTTPSocket::announce(const QUrl &url, const HttpResult &result)
{
    // A 404 that arrived whole is announced as PageReceived with its status; Error is for requests
    // that failed.
    if (result.ok())
        emit PageReceived(url, result.status, result.headers, result.body);
    else
        emit Error(result.errorNumber(), result.message);
}
