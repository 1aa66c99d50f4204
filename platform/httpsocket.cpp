#include "platform/httpsocket.h"

#include <algorithm>
#include <memory>

#include <fcntl.h>

#include <QCoreApplication>
#include <QFileDevice>
#include <QIODevice>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorosignal.h>

#include "platform/downloadmachinery.h"
#include "platform/filegrowth.h"
#include "platform/httpanswerrules.h"
#include "platform/httpfiletransfers.h"

namespace {

// Identity: the body is what the link names, and the bound counts the bytes that arrive.
const QList<std::pair<QByteArray, QByteArray>> defaultHeaders {
    { "Accept", "*/*" },
    { "Accept-Language", "en" },
    { "Accept-Encoding", "identity" },
};

// Qt names a browser when a request has no User-Agent, so one that the caller left out names
// this program instead.
QByteArray programAgent()
{
    const QString name = QCoreApplication::applicationName();
    const QString version = QCoreApplication::applicationVersion();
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

// A form body that can be read once only. Qt sends a request again on a new connection when
// the server hangs up before it answers; it can do that only by reading the body again, so a
// body that refuses to rewind makes the form go out once at most.
class OneTimeBody final : public QIODevice
{
public:
    explicit OneTimeBody(QByteArray body)
        : myBody(std::move(body))
    {
        open(QIODevice::ReadOnly);
    }

    bool isSequential() const override { return true; }
    bool reset() override { return false; }
    qint64 bytesAvailable() const override
    {
        return myBody.size() - myRead + QIODevice::bytesAvailable();
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 size = std::min(maxSize, myBody.size() - myRead);
        std::copy_n(myBody.constData() + myRead, size, data);
        myRead += size;
        return size;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    const QByteArray myBody;
    qint64 myRead = 0;
};

} // namespace

HTTPSocket::HTTPSocket(QObject *parent)
    : QObject(parent)
    , myHeaders(defaultHeaders)
    , myTransferOwner(HttpFileTransfers::newOwner())
{ }

HTTPSocket::~HTTPSocket()
{
    // Each reply is released here, before the manager that made them goes.
    Close();
}

void HTTPSocket::setRequestHeader(const QByteArray &name, const QByteArray &value)
{
    const auto same = std::find_if(myHeaders.begin(), myHeaders.end(),
        [&name](const auto &pair) { return pair.first.compare(name, Qt::CaseInsensitive) == 0; });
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
    return perform(url, { Method::Get, {}, sink, timeoutSeconds, maxBodyBytes });
}

QCoro::Task<HttpResult> HTTPSocket::getIntoFile(
    const QUrl &url, QFileDevice &file, int timeoutSeconds, qint64 maxBodyBytes)
{
    const QFuture<HttpResult> transfer = startGetIntoFile(url, file, timeoutSeconds, maxBodyBytes);
    const QPointer<HTTPSocket> self(this);
    HttpResult result = co_await transfer;
    if (self)
        remember(result);
    co_return result;
}

QFuture<HttpResult> HTTPSocket::startGetIntoFile(const QUrl &url, QFileDevice &file,
    int timeoutSeconds, qint64 maxBodyBytes, std::shared_ptr<FileGrowth> growth)
{
    if (!isWebLink(url)) {
        if (growth)
            growth->End();
        return QtFuture::makeReadyFuture(refusedLink());
    }
    // What the file holds back goes out first; the transfer writes after it.
    file.flush();
    const int descriptor = file.handle() < 0 ? -1 : fcntl(file.handle(), F_DUPFD_CLOEXEC, 0);
    if (descriptor < 0) {
        HttpResult unwritable;
        unwritable.error = HttpError::WriteFailed;
        unwritable.message = HttpAnswerRules::WriteFailedMessage();
        if (growth)
            growth->End();
        return QtFuture::makeReadyFuture(unwritable);
    }
    if (!myFileTransfers)
        myFileTransfers = DownloadMachinery::Current().Transfers();
    return myFileTransfers->start({ url, requestHeaders(), descriptor, timeoutSeconds, maxBodyBytes,
        myTransferOwner, std::move(growth), myLowSpeedSeconds });
}

QCoro::Task<HttpResult> HTTPSocket::get(const QUrl &url, int timeoutSeconds, qint64 maxBodyBytes)
{
    return perform(url, { Method::Get, {}, nullptr, timeoutSeconds, maxBodyBytes });
}

QCoro::Task<HttpResult> HTTPSocket::GetHeaders(const QUrl &url, int timeoutSeconds)
{
    return perform(url, { Method::Head, {}, nullptr, timeoutSeconds, 0 });
}

QCoro::Task<HttpResult> HTTPSocket::post(
    const QUrl &url, const FormFields &form, int timeoutSeconds, qint64 maxBodyBytes)
{
    return perform(url, { Method::Post, encodeForm(form), nullptr, timeoutSeconds, maxBodyBytes });
}

void HTTPSocket::getAsync(const QUrl &url, int timeoutSeconds, qint64 maxBodyBytes)
{
    QCoro::connect(
        get(url, timeoutSeconds, maxBodyBytes), this, [this, url](const HttpResult &result) {
            // Queued, so that a link refused at once is still announced after this call returns.
            QMetaObject::invokeMethod(
                this, [this, url, result] { announce(url, result); }, Qt::QueuedConnection);
        });
}

void HTTPSocket::Close()
{
    // Aborting completes an exchange, and its coroutine takes it off the list only later.
    for (HttpExchange *exchange : std::vector(myExchanges))
        exchange->abort(HttpError::Aborted, HttpAnswerRules::ClosedMessage());
    if (myFileTransfers)
        myFileTransfers->cancel(myTransferOwner);
    // Idle connections kept for later requests end as well.
    myManager.clearConnectionCache();
}

QByteArray HTTPSocket::encodeForm(const FormFields &form)
{
    QByteArrayList pairs;
    for (const auto &[name, value] : form)
        pairs.append(encodeFormText(name) + '=' + encodeFormText(value));
    return pairs.join('&');
}

QCoro::Task<HttpResult> HTTPSocket::perform(QUrl url, Fetch fetch)
{
    if (!isWebLink(url)) {
        const HttpResult refused = refusedLink();
        remember(refused);
        co_return refused;
    }
    QNetworkReply *reply = send(fetch, makeRequest(url, fetch.timeoutSeconds));
    auto exchange
        = std::make_unique<HttpExchange>(reply, bodyOf(fetch), fetch.sink, fetch.maxBodyBytes);
    myExchanges.push_back(exchange.get());
    const QPointer<HTTPSocket> self(this);
    if (!exchange->isDone())
        co_await qCoro(exchange.get(), &HttpExchange::finished);
    HttpResult result = exchange->takeResult();
    // The socket may have been destroyed meanwhile; then nothing of it is touched.
    if (self) {
        std::erase(myExchanges, exchange.get());
        remember(result);
    }
    co_return result;
}

// The program's name unless the caller named an agent of its own.
QList<std::pair<QByteArray, QByteArray>> HTTPSocket::requestHeaders() const
{
    const bool agentSet = std::any_of(myHeaders.begin(), myHeaders.end(), [](const auto &pair) {
        return pair.first.compare("User-Agent", Qt::CaseInsensitive) == 0;
    });
    QList<std::pair<QByteArray, QByteArray>> headers = myHeaders;
    if (!agentSet)
        headers.append({ "User-Agent", programAgent() });
    return headers;
}

QNetworkRequest HTTPSocket::makeRequest(const QUrl &url, int timeoutSeconds) const
{
    QNetworkRequest request(url);
    for (const auto &[name, value] : requestHeaders())
        request.setRawHeader(name, value);
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    const qint64 milliseconds = std::clamp<qint64>(timeoutSeconds, 0, 3600 * 24) * 1000;
    request.setTransferTimeout(static_cast<int>(milliseconds));
    return request;
}

QNetworkReply *HTTPSocket::send(const Fetch &fetch, QNetworkRequest request)
{
    switch (fetch.method) {
    case Method::Get:
        return myManager.get(request);
    case Method::Head:
        return myManager.head(request);
    case Method::Post: {
        request.setHeader(QNetworkRequest::ContentTypeHeader,
            QByteArrayLiteral("application/x-www-form-urlencoded"));
        // Qt reads a body of known length straight from the device only when it may not
        // keep a copy; with a copy it would send the form again after a hang-up. HTTP/2
        // retries streams by rules of its own, so the form goes over HTTP/1.1.
        request.setHeader(QNetworkRequest::ContentLengthHeader, fetch.body.size());
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        auto *body = new OneTimeBody(fetch.body);
        QNetworkReply *reply = myManager.post(request, body);
        body->setParent(reply);
        return reply;
    }
    }
    Q_UNREACHABLE();
}

HttpExchange::Body HTTPSocket::bodyOf(const Fetch &fetch)
{
    if (fetch.sink)
        return HttpExchange::Body::IntoSink;
    return fetch.method == Method::Get ? HttpExchange::Body::Keep : HttpExchange::Body::Discard;
}

void HTTPSocket::remember(const HttpResult &result)
{
    myStatus = result.status;
    myError = result.error;
}

void HTTPSocket::announce(const QUrl &url, const HttpResult &result)
{
    if (result.ok())
        emit PageReceived(url, result.status, result.headers, result.body);
    else
        emit Error(result.errorNumber(), result.message);
}
