#include "platform/httpsocket.h"

#include <algorithm>
#include <memory>

#include <QCoreApplication>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <qcoro/qcorosignal.h>

#include "platform/httpexchange.h"

namespace {

const QList<std::pair<QByteArray, QByteArray>> defaultHeaders {
    { "Accept", "*/*" },
    { "Accept-Language", "en" },
};

// Qt names a browser when a request has no User-Agent, so one that the caller left out names
// this program instead.
QByteArray programAgent()
{
    const QString name = QCoreApplication::applicationName();
    const QString version = QCoreApplication::applicationVersion();
    return (version.isEmpty() ? name : name + QLatin1Char('/') + version).toUtf8();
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

} // namespace

HTTPSocket::HTTPSocket(QObject *parent)
    : QObject(parent)
    , myHeaders(defaultHeaders)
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

QCoro::Task<HttpResult> HTTPSocket::getInto(const QUrl &url, QIODevice *sink, int timeoutSeconds)
{
    return perform(Method::Get, url, sink, {}, timeoutSeconds);
}

QCoro::Task<HttpResult> HTTPSocket::get(const QUrl &url, int timeoutSeconds)
{
    return perform(Method::Get, url, nullptr, {}, timeoutSeconds);
}

QCoro::Task<HttpResult> HTTPSocket::GetHeaders(const QUrl &url, int timeoutSeconds)
{
    return perform(Method::Head, url, nullptr, {}, timeoutSeconds);
}

QCoro::Task<HttpResult> HTTPSocket::post(
    const QUrl &url, const FormFields &form, int timeoutSeconds)
{
    return perform(Method::Post, url, nullptr, encodeForm(form), timeoutSeconds);
}

void HTTPSocket::getAsync(const QUrl &url)
{
    QCoro::connect(get(url), this, [this, url](const HttpResult &result) {
        // Queued, so that a link refused at once is still announced after this call returns.
        QMetaObject::invokeMethod(
            this, [this, url, result] { announce(url, result); }, Qt::QueuedConnection);
    });
}

void HTTPSocket::Close()
{
    // Aborting completes an exchange, and its coroutine takes it off the list only later.
    for (HttpExchange *exchange : std::vector(myExchanges))
        exchange->abort(HttpError::Aborted, tr("The request was closed"));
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

QCoro::Task<HttpResult> HTTPSocket::perform(
    Method method, QUrl url, QIODevice *sink, QByteArray body, int timeoutSeconds)
{
    if (!isWebLink(url)) {
        HttpResult refused;
        refused.error = HttpError::UnsupportedUrl;
        refused.message = tr("Only http and https links can be fetched");
        remember(refused);
        co_return refused;
    }
    auto exchange = std::make_unique<HttpExchange>(
        send(method, makeRequest(url, timeoutSeconds), body), sink);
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

QNetworkRequest HTTPSocket::makeRequest(const QUrl &url, int timeoutSeconds) const
{
    QNetworkRequest request(url);
    request.setRawHeader("User-Agent", programAgent());
    for (const auto &[name, value] : myHeaders)
        request.setRawHeader(name, value);
    request.setAttribute(
        QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    const qint64 milliseconds = std::clamp<qint64>(timeoutSeconds, 0, 3600 * 24) * 1000;
    request.setTransferTimeout(static_cast<int>(milliseconds));
    return request;
}

QNetworkReply *HTTPSocket::send(Method method, QNetworkRequest request, const QByteArray &body)
{
    switch (method) {
    case Method::Get:
        return myManager.get(request);
    case Method::Head:
        return myManager.head(request);
    case Method::Post:
        request.setHeader(QNetworkRequest::ContentTypeHeader,
            QByteArrayLiteral("application/x-www-form-urlencoded"));
        return myManager.post(request, body);
    }
    Q_UNREACHABLE();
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
        emit Error(result.errorNumber());
}
