#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include "platform/httpexchange.h"
#include "platform/httpresult.h"

class FileGrowth;
class HttpFileTransfers;
class QFileDevice;
class QIODevice;
class QNetworkReply;
class QNetworkRequest;

// An HTTP client with connections of its own. Every request is awaitable and yields to the
// other threads while it waits; each completes exactly once with an HttpResult.
//
// It speaks http and https only: any other link fails at once with UnsupportedUrl, without
// a request and without touching the device. It follows no redirect (a 3xx is an answer like
// any other), sends "Accept: */*", "Accept-Language: en" and "Accept-Encoding: identity"
// unless told otherwise, sends no cookies, and counts an answer cut short as a failure.
// Without a User-Agent set it names the program (application name and version), where Qt
// would name a browser. An HTTP error status is an answer, not a failure: error None, and the
// status says what the server meant.
//
// Every request that takes a body takes at most maxBodyBytes of it, a bound that the caller
// chooses for what it fetches: a longer answer fails with TooLarge. Nothing is decoded: an
// answer in a content encoding that was not asked for fails with ProtocolFailure.
//
// Every answer's head and trailers together are bounded as well (HttpAnswerRules::MaxHeadBytes):
// past it a GET into a file fails with TooLarge, and Qt's client, which makes every other
// request, keeps nothing of a longer head and reads no trailers (see HttpExchange).
//
// The time-out of a request is an inactivity time-out in seconds (0: none); it restarts
// whenever data arrive, so a slow but steady answer is never cut off. A GET into a file has a
// low-speed limit besides: it fails with TimedOut once less than 1 KB a second has arrived
// for the socket's low-speed time, so that a server dripping its answer cannot hold it for as
// long as it likes.
class HTTPSocket final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HTTPSocket)

public:
    using FormFields = QList<std::pair<QString, QString>>;

    static constexpr int DefaultLowSpeedSeconds = 30;

    explicit HTTPSocket(QObject *parent = nullptr);
    // Requests still under way complete with Aborted on a later turn of the event loop.
    ~HTTPSocket() override;

    // Request headers go with every later request; setting one again replaces its value.
    void setRequestHeader(const QByteArray &name, const QByteArray &value);
    // Back to the default headers alone.
    void clearRequestHeaders();
    // How long a later GET into a file may receive less than 1 KB a second before it gives
    // up (DefaultLowSpeedSeconds unless set); 0: for ever.
    void setLowSpeedTime(int seconds) { myLowSpeedSeconds = seconds; }

    // GET into a device that the caller has opened for writing; the body is written as it
    // arrives, whatever the status, and the result keeps none of it. Of a body that is too
    // large the device has the first maxBodyBytes.
    QCoro::Task<HttpResult> getInto(
        const QUrl &url, QIODevice *sink, int timeoutSeconds, qint64 maxBodyBytes);
    // GET into a file that the caller has opened for writing, like getInto, but received and
    // written on a network thread of the installed DownloadMachinery:
    // the awaiting thread wakes once, when the transfer has ended. The transfer writes
    // through a descriptor of its own, so the caller may close the file at once.
    QCoro::Task<HttpResult> getIntoFile(
        const QUrl &url, QFileDevice &file, int timeoutSeconds, qint64 maxBodyBytes);
    // The same as a future that completes on the network thread, so that more background
    // work can follow the transfer before any other thread hears of it. The socket's
    // statusCode and errorCode do not follow it. A growth, when given, hears of each piece
    // written and of the end, so that a reader can follow the file as it arrives.
    QFuture<HttpResult> startGetIntoFile(const QUrl &url, QFileDevice &file, int timeoutSeconds,
        qint64 maxBodyBytes, std::shared_ptr<FileGrowth> growth = {});
    // GET with the body in the result.
    QCoro::Task<HttpResult> get(const QUrl &url, int timeoutSeconds, qint64 maxBodyBytes);
    // HEAD: the status and headers of the link.
    QCoro::Task<HttpResult> GetHeaders(const QUrl &url, int timeoutSeconds = 0);
    // POST of the fields as an url-encoded form (see encodeForm). The form goes out once at
    // most: after a hang-up it is not sent again, since the server may have taken it. The
    // answer's body is counted against maxBodyBytes but not kept; a sender needs only to
    // know that the form arrived.
    QCoro::Task<HttpResult> post(
        const QUrl &url, const FormFields &form, int timeoutSeconds, qint64 maxBodyBytes);
    // GET that returns at once; exactly one PageReceived or Error follows on a later turn of
    // the event loop, unless the socket is destroyed first.
    void getAsync(const QUrl &url, int timeoutSeconds, qint64 maxBodyBytes);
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
    // The number of an HttpError and why it happened.
    void Error(int number, const QString &message);

private:
    enum class Method { Get, Head, Post };

    // What one request sends and where the answer's body goes.
    struct Fetch
    {
        Method method;
        QByteArray body; // of a POST
        QIODevice *sink = nullptr; // of a GET into a device
        int timeoutSeconds = 0;
        qint64 maxBodyBytes = 0;
    };

    QCoro::Task<HttpResult> perform(QUrl url, Fetch fetch);
    QList<std::pair<QByteArray, QByteArray>> requestHeaders() const;
    QNetworkRequest makeRequest(const QUrl &url, int timeoutSeconds) const;
    QNetworkReply *send(const Fetch &fetch, QNetworkRequest request);
    static HttpExchange::Body bodyOf(const Fetch &fetch);
    void remember(const HttpResult &result);
    void announce(const QUrl &url, const HttpResult &result);

    QNetworkAccessManager myManager;
    QList<std::pair<QByteArray, QByteArray>> myHeaders;
    // Requests under way; each one's coroutine owns it and takes it off this list.
    std::vector<HttpExchange *> myExchanges;
    // Made by the first GET into a file, so that sockets that never make one start no thread.
    std::shared_ptr<HttpFileTransfers> myFileTransfers;
    const quint64 myTransferOwner;
    int myLowSpeedSeconds = DefaultLowSpeedSeconds;
    int myStatus = 0;
    HttpError myError = HttpError::None;
};
