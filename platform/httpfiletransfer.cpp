#include "platform/httpfiletransfer.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include <unistd.h>

#include <QLocale>

#include "platform/filegrowth.h"
#include "platform/httpanswerrules.h"
#include "platform/httpbodypipe.h"
#include "platform/threadhandoff.h"

namespace {

// Large pieces mean fewer writes for a large picture; curl allocates one per transfer.
constexpr long receiveBufferBytes = 256 * 1024;
// A transfer slower than this for its low-speed time holds its worker for nothing: a server
// that drips a byte a second, or a header line every few seconds, never trips the inactivity
// time-out.
constexpr long lowSpeedBytesPerSecond = 1024;

HttpError errorOf(CURLcode code, long systemError)
{
    switch (code) {
    case CURLE_OK:
        return HttpError::None;
    case CURLE_COULDNT_CONNECT:
        return systemError == ECONNREFUSED ? HttpError::ConnectionRefused
                                           : HttpError::NetworkFailure;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return HttpError::HostNotFound;
    case CURLE_OPERATION_TIMEDOUT:
        return HttpError::TimedOut;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED:
        return HttpError::SecureChannelFailed;
    case CURLE_PARTIAL_FILE:
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
        return HttpError::ConnectionClosed;
    case CURLE_WRITE_ERROR:
        return HttpError::WriteFailed;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_BAD_CONTENT_ENCODING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
    case CURLE_HTTP3:
    case CURLE_UNSUPPORTED_PROTOCOL:
        return HttpError::ProtocolFailure;
    case CURLE_ABORTED_BY_CALLBACK:
        return HttpError::Aborted;
    default:
        return HttpError::NetworkFailure;
    }
}

bool writeWhole(int file, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t written = ::write(file, data, static_cast<size_t>(size));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        data += written;
        size -= written;
    }
    return true;
}

QString tooSlowMessage(int lowSpeedSeconds)
{
    return QStringLiteral("Less than %1 a second arrived for %2 s")
        .arg(QLocale::c().formattedDataSize(
            lowSpeedBytesPerSecond, 0, QLocale::DataSizeTraditionalFormat))
        .arg(lowSpeedSeconds);
}

} // namespace

HttpFileTransfer::HttpFileTransfer(HttpFileTransfers::Request request, QPromise<HttpResult> promise)
    : myHandle(curl_easy_init())
    , myMethod(request.method)
    , myForm(std::move(request.form))
    , myBody(request.body)
    , myFile(std::exchange(request.fileDescriptor, -1))
    , myPipe(std::move(request.pipe))
    , myOwner(request.owner)
    , myAcceptEncoding(HttpHeaders(request.headers).rawValue("Accept-Encoding"))
    , myMaxBodyBytes(std::max<qint64>(request.maxBodyBytes, 0))
    , myRoom(myMaxBodyBytes)
    , myTimeout(std::chrono::seconds(std::clamp(request.timeoutSeconds, 0, 3600 * 24)))
    , myLowSpeedSeconds(std::clamp(request.lowSpeedSeconds, 0, 3600 * 24))
    , myLastActivity(Clock::now())
    , myPromise(std::move(promise))
    , myGrowth(std::move(request.growth))
{
    if (myHandle)
        setOptions(request);
    else
        abort(HttpError::NetworkFailure, QStringLiteral("No transfer could be made"));
}

HttpFileTransfer::~HttpFileTransfer()
{
    abort(HttpError::Aborted, HttpAnswerRules::ClosedMessage());
    if (myHandle)
        curl_easy_cleanup(myHandle);
    curl_slist_free_all(myHeaderList);
    // The thread that awaited the result may have read it and let go of its future first,
    // which only Qt's count of the future's holders orders.
    const ThreadHandOff::Unseen unseen;
    const QPromise<HttpResult> completed(std::move(myPromise));
}

void HttpFileTransfer::setOptions(const HttpFileTransfers::Request &request)
{
    setHeaders(request);
    const QByteArray url = request.url.toEncoded(QUrl::RemoveFragment);
    curl_easy_setopt(myHandle, CURLOPT_URL, url.constData());
    curl_easy_setopt(myHandle, CURLOPT_PROTOCOLS_STR, "http,https");
    // The path goes out as the link has it, "/../" and all, as with every other request.
    curl_easy_setopt(myHandle, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(myHandle, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(myHandle, CURLOPT_HTTPHEADER, myHeaderList);
    curl_easy_setopt(myHandle, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(myHandle, CURLOPT_BUFFERSIZE, receiveBufferBytes);
    if (myLowSpeedSeconds > 0) {
        curl_easy_setopt(myHandle, CURLOPT_LOW_SPEED_LIMIT, lowSpeedBytesPerSecond);
        curl_easy_setopt(myHandle, CURLOPT_LOW_SPEED_TIME, long(myLowSpeedSeconds));
    }
    setMethod(request.method);
    setCallbacks();
}

void HttpFileTransfer::setHeaders(const HttpFileTransfers::Request &request)
{
    const bool post = request.method == HttpFileTransfers::Method::Post;
    for (const auto &[name, value] : request.headers) {
        // A form says what it is, whatever the caller set.
        if (post && name.compare("Content-Type", Qt::CaseInsensitive) == 0)
            continue;
        // "Name;" is how curl sends a header with an empty value.
        const QByteArray line = value.isEmpty() ? name + ';' : name + ": " + value;
        myHeaderList = curl_slist_append(myHeaderList, line.constData());
    }
    if (!post)
        return;
    myHeaderList
        = curl_slist_append(myHeaderList, "Content-Type: application/x-www-form-urlencoded");
    // No "Expect: 100-continue", which curl adds to a long form and then waits for an answer
    // before it sends the form.
    myHeaderList = curl_slist_append(myHeaderList, "Expect:");
}

// Curl sends a request again on a fresh connection when the connection that it reused turns
// out dead before any answer came (and over HTTP/2 when the server refuses the stream),
// rewinding a form to send it whole once more. The server may have taken the form all the
// same, so a POST goes over HTTP/1.1 on a fresh connection of its own, where curl never
// sends a request again: the form goes out once at most.
void HttpFileTransfer::setMethod(HttpFileTransfers::Method method)
{
    switch (method) {
    case HttpFileTransfers::Method::Get:
        return;
    case HttpFileTransfers::Method::Head:
        curl_easy_setopt(myHandle, CURLOPT_NOBODY, 1L);
        return;
    case HttpFileTransfers::Method::Post:
        curl_easy_setopt(myHandle, CURLOPT_POST, 1L);
        curl_easy_setopt(myHandle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(myForm.size()));
        curl_easy_setopt(myHandle, CURLOPT_POSTFIELDS, myForm.constData());
        curl_easy_setopt(myHandle, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
        curl_easy_setopt(myHandle, CURLOPT_FRESH_CONNECT, 1L);
        return;
    }
}

void HttpFileTransfer::setCallbacks()
{
    curl_easy_setopt(myHandle, CURLOPT_HEADERFUNCTION, &HttpFileTransfer::takeHeader);
    curl_easy_setopt(myHandle, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(myHandle, CURLOPT_WRITEFUNCTION, &HttpFileTransfer::takeBody);
    curl_easy_setopt(myHandle, CURLOPT_WRITEDATA, this);
    // Curl shows the debug function what arrives only when it is verbose.
    curl_easy_setopt(myHandle, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(myHandle, CURLOPT_DEBUGFUNCTION, &HttpFileTransfer::watchArrival);
    curl_easy_setopt(myHandle, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(myHandle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(myHandle, CURLOPT_XFERINFOFUNCTION, &HttpFileTransfer::goOn);
    curl_easy_setopt(myHandle, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(myHandle, CURLOPT_ERRORBUFFER, myErrorText);
    curl_easy_setopt(myHandle, CURLOPT_PRIVATE, this);
}

bool HttpFileTransfer::idleSince(Clock::time_point now) const
{
    return myTimeout != Clock::duration::zero() && now - myLastActivity >= myTimeout;
}

size_t HttpFileTransfer::takeHeader(char *data, size_t size, size_t count, void *self)
{
    auto *transfer = static_cast<HttpFileTransfer *>(self);
    transfer->myLastActivity = Clock::now();
    // A trailer line is not framing; the head and trailers have a bound of their own.
    if (transfer->myHead.isComplete())
        transfer->myTookSomething = true;
    return transfer->headerLine(QByteArrayView(data, qsizetype(size * count))) ? size * count : 0;
}

bool HttpFileTransfer::headerLine(QByteArrayView line)
{
    switch (myHead.take(line)) {
    case HttpAnswerHead::Taken::Line:
        return true;
    case HttpAnswerHead::Taken::LastLine:
        return checkHead();
    case HttpAnswerHead::Taken::PastBound:
        fail(HttpError::TooLarge, HttpAnswerRules::HeadTooLargeMessage());
        return false;
    }
    Q_UNREACHABLE();
}

// An answer in an encoding that was not asked for ends before its body is taken. A HEAD
// answer names the encoding of a body that does not come.
bool HttpFileTransfer::checkHead()
{
    if (myMethod == HttpFileTransfers::Method::Head)
        return true;
    const QByteArray encoding = myHead.headers().rawValue("Content-Encoding");
    if (HttpAnswerRules::EncodingAsked(encoding, myAcceptEncoding))
        return true;
    fail(HttpError::ProtocolFailure, HttpAnswerRules::UnaskedEncodingMessage(encoding));
    return false;
}

size_t HttpFileTransfer::takeBody(char *data, size_t size, size_t count, void *self)
{
    auto *transfer = static_cast<HttpFileTransfer *>(self);
    transfer->myLastActivity = Clock::now();
    transfer->myTookSomething = true;
    return transfer->write(data, size * count) ? size * count : 0;
}

bool HttpFileTransfer::write(const char *data, size_t size)
{
    if (myFailed)
        return false;
    const qint64 bytes = static_cast<qint64>(size);
    const qint64 taken = std::min(bytes, myRoom);
    if (taken > 0 && !deliver(data, taken)) {
        fail(HttpError::WriteFailed, HttpAnswerRules::WriteFailedMessage());
        return false;
    }
    myRoom -= taken;
    if (taken < bytes) {
        fail(HttpError::TooLarge, HttpAnswerRules::TooLargeMessage(myMaxBodyBytes));
        return false;
    }
    return true;
}

bool HttpFileTransfer::deliver(const char *data, qint64 size)
{
    switch (myBody) {
    case HttpFileTransfers::Body::IntoFile:
        if (!writeWhole(myFile, data, size))
            return false;
        if (myGrowth)
            myGrowth->Grew(size);
        return true;
    case HttpFileTransfers::Body::IntoResult:
        myKept.append(data, size);
        return true;
    case HttpFileTransfers::Body::IntoPipe:
        return myPipe->push(QByteArray(data, size));
    case HttpFileTransfers::Body::Nowhere:
        return true;
    }
    Q_UNREACHABLE();
}

int HttpFileTransfer::watchArrival(CURL *, curl_infotype type, char *, size_t size, void *self)
{
    // What curl shows as data in is the body as it arrived, before chunks are taken apart.
    if (type == CURLINFO_DATA_IN)
        static_cast<HttpFileTransfer *>(self)->arrived(size);
    return 0;
}

// Curl keeps the digits of a chunk's size and drops the rest of its line for as long as it
// comes, calling nothing of ours, so an endless line would hold the transfer for ever. What
// arrives without body or a trailer line in it is framing, and every run of it is bounded
// as a line. By the time a piece arrives, curl has taken the one before apart.
void HttpFileTransfer::arrived(size_t bytes)
{
    myFramingBytes = myTookSomething ? 0 : myFramingBytes + qint64(myLastArrival);
    myTookSomething = false;
    myLastArrival = bytes;
    if (myFramingBytes > HttpAnswerRules::MaxLineBytes)
        fail(HttpError::TooLarge, HttpAnswerRules::LineTooLongMessage());
}

// Curl asks this often, whatever arrives: a transfer that failed where curl does not hear
// of it ends here.
int HttpFileTransfer::goOn(void *self, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    return static_cast<HttpFileTransfer *>(self)->myFailed ? 1 : 0;
}

void HttpFileTransfer::fail(HttpError reason, const QString &message)
{
    if (myFailed)
        return;
    myFailed = true;
    myFailure = reason;
    myFailureMessage = message;
}

void HttpFileTransfer::finish(CURLcode code)
{
    if (lineTooLong(code))
        fail(HttpError::TooLarge, HttpAnswerRules::LineTooLongMessage());
    complete(resultOf(code));
}

void HttpFileTransfer::abort(HttpError reason, const QString &message)
{
    if (myDone)
        return;
    fail(reason, message);
    complete(resultOf(CURLE_OK));
}

HttpResult HttpFileTransfer::resultOf(CURLcode code)
{
    HttpResult result;
    result.formSent = formSent();
    if (myHead.isComplete()) {
        result.status = myHead.status();
        result.headers = myHead.headers();
    }
    if (myFailed) {
        result.error = myFailure;
        result.message = myFailureMessage;
    } else if (code != CURLE_OK) {
        long systemError = 0;
        curl_easy_getinfo(myHandle, CURLINFO_OS_ERRNO, &systemError);
        result.error = errorOf(code, systemError);
        result.message = tooSlow(code)
            ? tooSlowMessage(myLowSpeedSeconds)
            : QString::fromUtf8(*myErrorText ? myErrorText : curl_easy_strerror(code));
    }
    return result;
}

// Curl counts a form's bytes as they go out, those that go with the request's head too.
bool HttpFileTransfer::formSent() const
{
    if (myMethod != HttpFileTransfers::Method::Post || !myHandle)
        return false;
    long requestBytes = 0;
    curl_off_t formBytes = 0;
    curl_easy_getinfo(myHandle, CURLINFO_REQUEST_SIZE, &requestBytes);
    curl_easy_getinfo(myHandle, CURLINFO_SIZE_UPLOAD_T, &formBytes);
    return requestBytes > 0 && formBytes == curl_off_t(myForm.size());
}

// Curl keeps at most MaxLineBytes of a line of the head, and past it fails as if out of memory.
bool HttpFileTransfer::lineTooLong(CURLcode code) const
{
    return code == CURLE_OUT_OF_MEMORY && !myHead.isComplete();
}

// Curl times out by itself on its low-speed limit once the request has gone out, and on its
// connection time-out before.
bool HttpFileTransfer::tooSlow(CURLcode code) const
{
    curl_off_t sentAfter = 0;
    curl_easy_getinfo(myHandle, CURLINFO_PRETRANSFER_TIME_T, &sentAfter);
    return code == CURLE_OPERATION_TIMEDOUT && myLowSpeedSeconds > 0 && sentAfter > 0;
}

bool HttpFileTransfer::closeFile()
{
    const int file = std::exchange(myFile, -1);
    return file < 0 || ::close(file) == 0;
}

void HttpFileTransfer::complete(HttpResult result)
{
    if (myDone)
        return;
    myDone = true;
    // A file system that reports a failed write only when the file closes.
    if (!closeFile() && result.ok()) {
        result.error = HttpError::WriteFailed;
        result.message = HttpAnswerRules::WriteFailedMessage();
    }
    if (myGrowth)
        myGrowth->End();
    result.body = std::move(myKept);
    // The pipe goes before anyone hears of the end, so that its own thread lets it go last.
    myPipe.reset();
    myPromise.addResult(std::move(result));
    myPromise.finish();
}
