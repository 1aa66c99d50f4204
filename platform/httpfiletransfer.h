#pragma once

#include <chrono>

#include <QByteArray>
#include <QPromise>
#include <QString>

#include <curl/curl.h>

#include "platform/httpfiletransfers.h"
#include "platform/httpresult.h"

// One GET of HttpFileTransfers: its curl handle, the answer's head, and the file that its
// body goes into. Made on any thread, then used by the network thread alone. It completes
// its promise exactly once: when curl is done with it, when it is aborted, or, failing
// both, when it is destroyed.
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

    void setOptions(const HttpFileTransfers::Request &request);
    bool withinHeadBound(size_t bytes);
    bool headerLine(QByteArrayView line);
    bool checkHead();
    bool write(const char *data, size_t size);
    void fail(HttpError reason, const QString &message);
    HttpResult resultOf(CURLcode code);
    bool endedByClose(CURLcode code) const;
    bool tooSlow(CURLcode code) const;
    bool closeFile();
    void complete(HttpResult result);

    CURL *myHandle = nullptr;
    curl_slist *myHeaderList = nullptr;
    int myFile;
    const quint64 myOwner;
    const QByteArray myAcceptEncoding;
    const qint64 myMaxBodyBytes;
    qint64 myRoom; // bytes of body still taken
    qint64 myHeadRoom; // bytes of head and trailers still taken
    const Clock::duration myTimeout; // zero: none
    const int myLowSpeedSeconds; // zero: no low-speed limit
    Clock::time_point myLastActivity;
    QPromise<HttpResult> myPromise;
    const std::shared_ptr<FileGrowth> myGrowth;
    // The head of the answer that is arriving; the last one is the final answer.
    HttpFileTransfers::Headers myAnswerHeaders;
    int myAnswerStatus = 0;
    bool myAnswerHttp1 = false;
    bool myHeadComplete = false;
    bool myFailed = false; // the outcome is ours, not curl's
    HttpError myFailure = HttpError::None;
    QString myFailureMessage;
    bool myDone = false;
    char myErrorText[CURL_ERROR_SIZE] = {};
};
