#pragma once

#include <utility>
#include <vector>

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include "platform/httpresult.h"

class QIODevice;
class QNetworkReply;
class QNetworkRequest;
class HttpExchange;

// An HTTP client with connections of its own. Every request is awaitable and yields to the
// other threads while it waits; each completes exactly once with an HttpResult.
//
// It speaks http and https only: any other link fails at once with UnsupportedUrl, without
// a request and without touching the device. It follows no redirect (a 3xx is an answer like
// any other), sends "Accept: */*" and "Accept-Language: en" unless told otherwise, sends no
// cookies, and counts an answer cut short as a failure. Without a User-Agent set it names the
// program (application name and version), where Qt would name a browser. An HTTP error status is an
// answer, not a failure: error None, and the status says what the server meant.
//
// The time-out of a request is an inactivity time-out in seconds (0: none); it restarts
// whenever data arrive, so a slow but steady answer is never cut off.
class HTTPSocket final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HTTPSocket)

public:
    using FormFields = QList<std::pair<QString, QString>>;

    explicit HTTPSocket(QObject *parent = nullptr);
    // Requests still under way complete with Aborted on a later turn of the event loop.
    ~HTTPSocket() override;

    // Request headers go with every later request; setting one again replaces its value.
    void setRequestHeader(const QByteArray &name, const QByteArray &value);
    // Back to the default headers alone.
    void clearRequestHeaders();

    // GET into a device that the caller has opened for writing; the body is written as it
    // arrives, whatever the status, and the result keeps none of it.
    QCoro::Task<HttpResult> getInto(const QUrl &url, QIODevice *sink, int timeoutSeconds = 0);
    // GET with the body in the result.
    QCoro::Task<HttpResult> get(const QUrl &url, int timeoutSeconds = 0);
    // HEAD: the status and headers of the link.
    QCoro::Task<HttpResult> GetHeaders(const QUrl &url, int timeoutSeconds = 0);
    // POST of the fields as an url-encoded form (see encodeForm).
    QCoro::Task<HttpResult> post(const QUrl &url, const FormFields &form, int timeoutSeconds = 0);
    // GET that returns at once; exactly one PageReceived or Error follows on a later turn of
    // the event loop, unless the socket is destroyed first.
    void getAsync(const QUrl &url);
    // Ends every request under way, each completing with Aborted, and every idle connection.
    void Close();

    // Of the request that completed last.
    int statusCode() const { return myStatus; }
    HttpError errorCode() const { return myError; }

    // Pairs of name, "=" and value joined by "&". In names and values the characters
    // % & = , / \ ] [ { } ` ~ - _ ( ) * ^ $ # ! + CR LF become "%" and two upper-case
    // hexadecimal digits, blanks become "+", and every other character goes out as UTF-8.
    static QByteArray encodeForm(const FormFields &form);

signals:
    void PageReceived(
        const QUrl &url, int status, const HttpHeaders &headers, const QByteArray &body);
    void Error(int number);

private:
    enum class Method { Get, Head, Post };

    QCoro::Task<HttpResult> perform(
        Method method, QUrl url, QIODevice *sink, QByteArray body, int timeoutSeconds);
    QNetworkRequest makeRequest(const QUrl &url, int timeoutSeconds) const;
    QNetworkReply *send(Method method, QNetworkRequest request, const QByteArray &body);
    void remember(const HttpResult &result);
    void announce(const QUrl &url, const HttpResult &result);

    QNetworkAccessManager myManager;
    QList<std::pair<QByteArray, QByteArray>> myHeaders;
    // Requests under way; each one's coroutine owns it and takes it off this list.
    std::vector<HttpExchange *> myExchanges;
    int myStatus = 0;
    HttpError myError = HttpError::None;
};
