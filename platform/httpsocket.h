#pragma once

#include <memory>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include "platform/httpfiletransfers.h"
#include "platform/httpresult.h"

class FileGrowth;
class HttpBodyPipe;
class QFileDevice;
class QIODevice;

// An HTTP client. Every request is awaitable and yields to the other threads while it waits;
// each completes exactly once with an HttpResult. Every request is received on a network
// thread of the installed DownloadMachinery, the same one for all of a socket's requests,
// whose connections stay open for later requests of any socket; the awaiting thread wakes
// when the request has ended.
//
// It speaks http and https only: any other link fails at once with UnsupportedUrl, without
// a request and without touching the device. It follows no redirect (a 3xx is an answer like
// any other), sends "Accept: */*", "Accept-Language: en" and "Accept-Encoding: identity"
// unless told otherwise, sends no cookies, and counts an answer cut short as a failure.
// Without a User-Agent set it names the program (application name and version). An HTTP
// error status is an answer, not a failure: error None, and the status says what the server
// meant.
//
// Every request that takes a body takes at most maxBodyBytes of it, a bound that the caller
// chooses for what it fetches: a longer answer fails with TooLarge. Nothing is decoded: an
// answer in a content encoding that was not asked for fails with ProtocolFailure.
//
// Every answer's head and trailers together are bounded as well (HttpAnswerRules::MaxHeadBytes),
// and so is each of its lines (MaxLineBytes): past either, a request fails with TooLarge.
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

    // GET into a device that the caller has opened for writing; the body is written on the
    // calling thread as it arrives, whatever the status, and the result keeps none of it. Of a
    // body that is too large the device has the first maxBodyBytes. A device that refuses
    // bytes ends the request with WriteFailed.
    QCoro::Task<HttpResult> getInto(
        const QUrl &url, QIODevice *sink, int timeoutSeconds, qint64 maxBodyBytes);
    // GET into a file that the caller has opened for writing, like getInto, but written on the
    // network thread. The transfer writes through a descriptor of its own, so the caller may
    // close the file at once.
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
    // Ends every request under way, each completing with Aborted. Idle connections stay with
    // the network thread for later requests.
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
    using Request = HttpFileTransfers::Request;

    Request newRequest(const QUrl &url, int timeoutSeconds, qint64 maxBodyBytes) const;
    QCoro::Task<HttpResult> perform(Request request, QIODevice *sink = nullptr);
    // The result of the transfer once it has ended, remembered as the last.
    QCoro::Task<HttpResult> awaitTransfer(
        QFuture<HttpResult> transfer, std::shared_ptr<HttpBodyPipe> pipe = {});
    HttpFileTransfers &transfers();
    QList<std::pair<QByteArray, QByteArray>> requestHeaders() const;
    void remember(const HttpResult &result);
    void announce(const QUrl &url, const HttpResult &result);

    QList<std::pair<QByteArray, QByteArray>> myHeaders;
    // Taken at the first request, so that sockets that never make one start no thread.
    std::shared_ptr<HttpFileTransfers> myTransfers;
    const quint64 myTransferOwner;
    int myLowSpeedSeconds = DefaultLowSpeedSeconds;
    int myStatus = 0;
    HttpError myError = HttpError::None;
};
