#pragma once

#include <chrono>
#include <memory>

#include <QByteArray>
#include <QPromise>
#include <QString>

#include <curl/curl.h>

#include "platform/httpanswerhead.h"
#include "platform/httpfiletransfers.h"
#include "platform/httpresult.h"

// One request of HttpFileTransfers: its curl handle, the answer's head, and where its body
// goes. Made on any thread, then used by the network thread alone. It completes its promise
// exactly once: when curl is done with it, when it is aborted, or, failing both, when it is
// destroyed.
class HttpFileTransfer final
{
    Q_DISABLE_COPY_MOVE(HttpFileTransfer)

public:
    using Clock = std::chrono::steady_clock;

    HttpFileTransfer(HttpFileTransfers::Request request, QPromise<HttpResult> promise);
    ~HttpFileTransfer();

    // Null when curl could not make a handle; the transfer has failed then.
    CURL *handle() const { return myHandle; }
    quint64 owner() const { return myOwner; }
    bool isDone() const { return myDone; }
    // Whether nothing has arrived for the whole time-out.
    bool idleSince(Clock::time_point now) const;

    // Completes with what curl's code and the answer say.
    void finish(CURLcode code);
    // Completes at once with the reason; the file gets nothing more.
    void abort(HttpError reason, const QString &message);

private:
    static size_t takeHeader(char *data, size_t size, size_t count, void *self);
    static size_t takeBody(char *data, size_t size, size_t count, void *self);
    static int watchArrival(CURL *, curl_infotype type, char *, size_t size, void *self);
    static int goOn(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

    void setOptions(const HttpFileTransfers::Request &request);
    void setHeaders(const HttpFileTransfers::Request &request);
    void setMethod(HttpFileTransfers::Method method);
    void setCallbacks();
    bool headerLine(QByteArrayView line);
    bool checkHead();
    bool write(const char *data, size_t size);
    bool deliver(const char *data, qint64 size);
    void arrived(size_t bytes);
    void fail(HttpError reason, const QString &message);
    HttpResult resultOf(CURLcode code);
    bool tooSlow(CURLcode code) const;
    bool lineTooLong(CURLcode code) const;
    bool formSent() const;
    bool closeFile();
    void complete(HttpResult result);

    CURL *myHandle = nullptr;
    curl_slist *myHeaderList = nullptr;
    const HttpFileTransfers::Method myMethod;
    const QByteArray myForm; // curl sends it from here
    const HttpFileTransfers::Body myBody;
    int myFile;
    std::shared_ptr<HttpBodyPipe> myPipe; // let go before the promise completes
    QByteArray myKept; // the body kept for the result
    const quint64 myOwner;
    const QByteArray myAcceptEncoding;
    const qint64 myMaxBodyBytes;
    qint64 myRoom; // bytes of body still taken
    const Clock::duration myTimeout; // zero: none
    const int myLowSpeedSeconds; // zero: no low-speed limit
    Clock::time_point myLastActivity;
    QPromise<HttpResult> myPromise;
    const std::shared_ptr<FileGrowth> myGrowth;
    HttpAnswerHead myHead;
    // The framing of a chunked body: the bytes of the pieces that have arrived since the last
    // one that held body or a trailer line.
    qint64 myFramingBytes = 0;
    size_t myLastArrival = 0;
    bool myTookSomething = false; // of the piece that arrived last
    bool myFailed = false; // the outcome is ours, not curl's
    HttpError myFailure = HttpError::None;
    QString myFailureMessage;
    bool myDone = false;
    char myErrorText[CURL_ERROR_SIZE] = {};
};
