/*
 * Drives HTTPSocket against a local TestHttpServer and checks what a request gives back, what went
 * over the wire and when the request ends. The usual path is to set up routes on the server, start
 * a request on the socket, let runTask drive its coroutine to the end, and then compare the result
 * with the server's recorded requests and the socket's own last status and error. Tests of GET run
 * once for each FetchWay in their suite, so that a body kept in the result, written to a device or
 * written to a file obeys the same rules. Tests that interfere midway hold the task themselves,
 * wait until the server has the request and then close or destroy the socket.
 */
#include <algorithm>
#include <chrono>
#include <memory>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryFile>

#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

#include "platform/httpsocket.h"
#include "tests/platform/httpfetchways.h"
#include "tests/support/qtprinters.h"
#include "tests/support/runtask.h"
#include "tests/support/testhttpserver.h"

using namespace std::chrono_literals;
using httptest::Fetched;
using httptest::FetchWay;
using testsupport::runTask;
using testsupport::TestHttpServer;

namespace {

// Far more than any answer of these tests.
constexpr qint64 bound = 1024 * 1024;

// GoogleTest builds a new fixture for each test, so routes, recorded requests and request headers
// start out empty. The tests count on that when they look at requests().at(0) or compare the total
// number of requests.
class HttpSocketTest : public ::testing::Test
{
protected:
    // Turns a task into a plain blocking call. The task is moved in, since it has one owner, and
    // calls in a row run strictly one after the other.
    HttpResult fetch(QCoro::Task<HttpResult> task) { return runTask(std::move(task)); }

    // Declared before the socket and therefore destroyed after it: at the end of a test the client
    // goes first, while the server it may still be connected to exists.
    TestHttpServer server;
    HTTPSocket socket;
};

// Every way of GETting a body: what they share must hold for each.
class HttpGetTest : public HttpSocketTest, public ::testing::WithParamInterface<FetchWay>
{
protected:
    // Starts a fetch without waiting for it. Tests use it directly when they have to look at the
    // task before awaiting it or act on the socket while it is under way.
    QCoro::Task<Fetched> request(const QUrl &url, int timeoutSeconds, qint64 maxBodyBytes)
    {
        return httptest::fetchBy(GetParam(), socket, url, timeoutSeconds, maxBodyBytes);
    }
    // The blocking form of request(), for tests that need nothing but the outcome.
    Fetched fetched(const QUrl &url, int timeoutSeconds, qint64 maxBodyBytes)
    {
        return runTask(request(url, timeoutSeconds, maxBodyBytes));
    }
};

// The ways that write into a device or a file that the caller opened.
class HttpGetIntoTest : public HttpGetTest
{
protected:
    // Takes the file from the caller, unlike request(), so that a test can watch it grow or pass
    // one that cannot be written. It is no coroutine itself: it hands on the socket's own task,
    // and the file has to outlive that task.
    QCoro::Task<HttpResult> getInto(
        const QUrl &url, QFile &file, int timeoutSeconds, qint64 maxBodyBytes)
    {
        if (GetParam() == FetchWay::IntoDevice)
            return socket.getInto(url, &file, timeoutSeconds, maxBodyBytes);
        return socket.getIntoFile(url, file, timeoutSeconds, maxBodyBytes);
    }
};

// GoogleTest appends this to the name of each parameterised test, so the names have to differ
// between the ways and may hold just letters, digits and underscores.
std::string wayName(const ::testing::TestParamInfo<FetchWay> &info)
{
    return httptest::wayName(info.param);
}

// How many times the request carried the header.
qsizetype headerCount(const TestHttpServer::Request &request, QByteArrayView name)
{
    // Compares without regard to case, as HTTP does, so a default "User-Agent" sent beside a
    // caller's "user-agent" would count as 2. Looking up a single value would not show such a
    // duplicate.
    return std::count_if(request.headers.begin(), request.headers.end(),
        [name](const auto &pair) { return pair.first.compare(name, Qt::CaseInsensitive) == 0; });
}

// The bytes of the names and values that a result holds.
qint64 heldBytes(const HttpHeaders &headers)
{
    // Colons, blanks and line ends are left out, so the sum is a little below the size of the same
    // lines on the wire. That suits the upper limits it is compared with.
    qint64 held = 0;
    for (const auto &[name, value] : headers.pairs())
        held += name.size() + value.size();
    return held;
}

// A port that was free a moment ago and that nobody listens on now.
quint16 closedPort()
{
    // Port 0 lets the system pick a free one. The number is read before the listener is destroyed
    // on return, which stops the listening, so that a connection to the port is refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

// Without this line the TEST_P bodies of the suite would have no parameter to run with.
INSTANTIATE_TEST_SUITE_P(Ways, HttpGetTest,
    ::testing::Values(FetchWay::IntoResult, FetchWay::IntoDevice, FetchWay::IntoFile), wayName);
// Suites are instantiated by fixture class, so deriving from HttpGetTest is not enough. IntoResult
// is left out because getInto() would treat it as IntoFile.
INSTANTIATE_TEST_SUITE_P(
    Ways, HttpGetIntoTest, ::testing::Values(FetchWay::IntoDevice, FetchWay::IntoFile), wayName);

TEST_P(HttpGetTest, SendsItsDefaultHeadersAndNoCookie)
{
    // The version belongs to the whole process, not to this test, and stays set for the tests that
    // run after it. The expected agent below ends in it.
    QCoreApplication::setApplicationVersion(QStringLiteral("2.5"));
    // The first answer hands out a cookie, which is why the same fetch is made twice: the second
    // request would carry it if the socket kept cookies.
    server.route("/a").body("x").header("Set-Cookie", "id=1");
    fetched(server.url("/a"), 5, bound);
    fetched(server.url("/a"), 5, bound);

    ASSERT_EQ(server.requests().size(), 2);
    for (const TestHttpServer::Request &request : server.requests()) {
        EXPECT_EQ(request.header("Accept"), "*/*");
        EXPECT_EQ(request.header("Accept-Language"), "en");
        // Asks for unencoded bytes. Nothing is decoded on arrival, so a gzip answer to this
        // request counts as a protocol failure.
        EXPECT_EQ(request.header("Accept-Encoding"), "identity");
        EXPECT_EQ(
            request.header("User-Agent"), QCoreApplication::applicationName().toUtf8() + "/2.5");
        EXPECT_FALSE(request.hasHeader("Cookie"));
    }
}

TEST_P(HttpGetTest, CallerHeadersReplaceTheDefaultsUntilCleared)
{
    server.route("/a").body("x");
    // Written in lower case on purpose: it has to replace the default "User-Agent", not travel
    // beside it.
    socket.setRequestHeader("user-agent", "Fetcher/1.0 (+http://example.org/fetcher)");
    socket.setRequestHeader("Accept", "image/png");
    socket.setRequestHeader("X-Trace", "7");
    fetched(server.url("/a"), 5, bound);
    socket.clearRequestHeaders();
    fetched(server.url("/a"), 5, bound);

    // An assertion that ends the test, since at(1) below would reach past a shorter list.
    ASSERT_EQ(server.requests().size(), 2);
    const TestHttpServer::Request &set = server.requests().at(0);
    EXPECT_EQ(set.header("User-Agent"), "Fetcher/1.0 (+http://example.org/fetcher)");
    EXPECT_EQ(set.header("X-Trace"), "7");
    // The value alone would not reveal a default sent as a second line, so the lines are counted
    // too.
    EXPECT_EQ(headerCount(set, "Accept"), 1);
    EXPECT_EQ(headerCount(set, "User-Agent"), 1);
    EXPECT_EQ(set.header("Accept"), "image/png");
    const TestHttpServer::Request &cleared = server.requests().at(1);
    EXPECT_EQ(cleared.header("Accept"), "*/*");
    EXPECT_FALSE(cleared.hasHeader("X-Trace"));
    // The application's version may differ with the tests that ran before, so this checks just
    // that the caller's agent is gone.
    EXPECT_NE(cleared.header("User-Agent"), set.header("User-Agent"));
}

TEST_P(HttpGetTest, GetKeepsTheBodyStatusAndHeaders)
{
    // The length is given because the body has a zero byte after "<html>", where a length measured
    // by strlen would stop at 6. The visible bytes are 6 + 1 + 6 + 1 + 7 = 21; the 22nd is the
    // literal's closing zero, which has to arrive as well.
    const QByteArray body("<html>\0binary\xff</html>", 22);
    server.route("/page").body(body).header("Content-Type", "text/html");

    const auto [result, received] = fetched(server.url("/page"), 5, bound);

    EXPECT_EQ(result.error, HttpError::None);
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(received, body);
    // Just one way fills result.body. For the other two it has to stay empty, and the bytes
    // compared above are those that were written out.
    EXPECT_EQ(result.body.isEmpty(), GetParam() != FetchWay::IntoResult);
    // Asked for in lower case although the server sent "Content-Type": the lookup must ignore
    // case.
    EXPECT_EQ(result.headers.Value("content-type"), QStringLiteral("text/html"));
    EXPECT_EQ(server.requests().at(0).method, "GET");
    EXPECT_EQ(socket.statusCode(), 200);
    EXPECT_EQ(socket.errorCode(), HttpError::None);
}

TEST_P(HttpGetIntoTest, GetIntoWritesTheBodyIntoTheDeviceAsItArrives)
{
    QByteArray body(4000, 'p');
    body[0] = '\x89';
    // The 4000 bytes go out in four pieces 300 ms apart, which leaves a span of several hundred
    // milliseconds in which the file holds some of them but not all.
    server.route("/a.png").body(body).drip(1000, 300ms);
    QTemporaryFile file;
    ASSERT_TRUE(file.open());

    runTask([&]() -> QCoro::Task<> {
        QCoro::Task<HttpResult> request = getInto(server.url("/a.png"), file, 5, bound);
        // Polls for the first bytes. The second condition ends the loop if the request finishes
        // with an empty file, which would otherwise keep it turning for ever.
        while (file.size() == 0 && !request.isReady())
            co_await QCoro::sleepFor(10ms);
        // Part of the body is on disk while the rest is still on its way.
        EXPECT_FALSE(request.isReady());
        EXPECT_LT(file.size(), body.size());
        // The file is complete once the task has ended, so the reading below has to come after
        // this.
        const HttpResult result = co_await std::move(request);
        EXPECT_TRUE(result.ok()) << result.message.toStdString();
        EXPECT_TRUE(result.body.isEmpty());
    }());

    // A second handle opened by name starts at the first byte and sees what reached the file, not
    // what the first handle may still hold in its buffer.
    QFile written(file.fileName());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), body);
}

TEST_F(HttpSocketTest, HeadGivesTheHeadersWithoutABody)
{
    // The gzip header would make a GET fail. A HEAD has no body that could be encoded, so here the
    // header is merely reported.
    server.route("/b.jpg")
        .body(QByteArray(500, 'j'))
        .header("Content-Type", "image/jpeg")
        .header("Content-Encoding", "gzip");

    const HttpResult result = fetch(socket.GetHeaders(server.url("/b.jpg"), 3));

    EXPECT_EQ(result.error, HttpError::None);
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.headers.Value("Content-Type"), QStringLiteral("image/jpeg"));
    // Tells the size a GET would have. That no byte of the 500 follows must not be taken for a
    // body cut short.
    EXPECT_EQ(result.headers.Value("Content-Length"), QStringLiteral("500"));
    EXPECT_TRUE(result.body.isEmpty());
    EXPECT_EQ(server.requests().at(0).method, "HEAD");
}

TEST_F(HttpSocketTest, PostSendsTheFormUrlEncoded)
{
    server.route("/form.php").status(404).body("gone");
    // Covers an escaped dash in a name, a blank, an apostrophe that stays as it is, a percent
    // sign, a line break and an empty value, in an order that the body has to keep.
    const HTTPSocket::FormFields form { { "Client-Name", "Ann O'Neil" },
        { "Client-Message", "50% off!\r\nbye" }, { "Empty", "" } };
    // The form says what it is, whatever the socket's headers say.
    socket.setRequestHeader("content-type", "text/plain");

    const HttpResult result = fetch(socket.post(server.url("/form.php"), form, 10, bound));

    // An error status is still an answer: the form arrived.
    EXPECT_EQ(result.error, HttpError::None);
    EXPECT_EQ(result.status, 404);
    const TestHttpServer::Request &request = server.requests().at(0);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(headerCount(request, "Content-Type"), 1);
    // In "50% off!" the percent sign becomes %25, the blank a plus and the exclamation mark %21;
    // the line break becomes %0D%0A. The empty field still sends its name and equals sign.
    EXPECT_EQ(
        request.body, "Client%2DName=Ann+O'Neil&Client%2DMessage=50%25+off%21%0D%0Abye&Empty=");
    // The length counts the encoded bytes, which are more than the characters of the form.
    EXPECT_EQ(request.header("Content-Length"), QByteArray::number(request.body.size()));
}

TEST(HttpSocketForm, EscapesItsSetOfCharactersAndTurnsBlanksIntoPlus)
{
    struct Case
    {
        QString text;
        QByteArray encoded;
    };
    // A fixed set of characters is escaped and the rest goes out as it is, non-ASCII text as its
    // raw UTF-8 bytes. The percent sign belongs to the set, so text that already looks encoded
    // survives: "%2D" becomes "%252D", which decodes to "%2D" again.
    const Case cases[] = {
        { "", "" },
        { "a b  c", "a+b++c" },
        { "%&=,/\\][{}`~-_()*^$#!+\r\n",
            "%25%26%3D%2C%2F%5C%5D%5B%7B%7D%60%7E%2D%5F%28%29%2A%5E%24%23%21%2B%0D%0A" },
        { "ann.lee@mail.example", "ann.lee@mail.example" },
        { "first_last-x@y", "first%5Flast%2Dx@y" },
        { "a:b;c?d\"e'f<g>h|i\tj", "a:b;c?d\"e'f<g>h|i\tj" },
        { QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac"), "caf\xc3\xa9+\xe2\x82\xac" },
        { "%2D", "%252D" },
    };
    for (const Case &c : cases) {
        // The text serves as both name and value, which shows that both sides follow the same
        // rules: "a b  c" gives "a+b++c=a+b++c". The empty text gives a lone equals sign.
        EXPECT_EQ(HTTPSocket::encodeForm({ { c.text, c.text } }), c.encoded + '=' + c.encoded)
            << c.text.toStdString();
    }
    // No fields at all give an empty string, in contrast to one field with an empty name and
    // value.
    EXPECT_EQ(HTTPSocket::encodeForm({}), "");
    EXPECT_EQ(HTTPSocket::encodeForm({ { "a", "1" }, { "b", "" }, { "c", "3" } }), "a=1&b=&c=3");
}

TEST_P(HttpGetTest, RedirectsAndErrorStatusesAreAnswersNotFollowed)
{
    // The target exists and has a body of its own, so a redirect that was followed would show up
    // both as the body "target" and as a second request.
    server.route("/moved").status(302).header("Location", "/target").body("see /target");
    server.route("/target").body("target");
    server.route("/broken").status(500).body("oops");

    const Fetched moved = fetched(server.url("/moved"), 5, bound);
    EXPECT_EQ(moved.result.error, HttpError::None);
    EXPECT_EQ(moved.result.status, 302);
    EXPECT_EQ(moved.result.headers.Value("Location"), QStringLiteral("/target"));
    EXPECT_EQ(moved.body, "see /target");
    // Checked before the next fetch, while a request for /target would be the only thing that
    // could raise the count.
    ASSERT_EQ(server.requests().size(), 1);

    // No route has this path; the test server answers it by itself with a 404.
    const Fetched missing = fetched(server.url("/nothing-here"), 5, bound);
    EXPECT_EQ(missing.result.error, HttpError::None);
    EXPECT_EQ(missing.result.status, 404);
    EXPECT_EQ(missing.body, "Not Found");

    const Fetched broken = fetched(server.url("/broken"), 5, bound);
    EXPECT_EQ(broken.result.error, HttpError::None);
    EXPECT_EQ(broken.result.status, 500);
    // The socket reports the latest answer: it is 500 now, after the 302 and the 404 on the same
    // socket.
    EXPECT_EQ(socket.statusCode(), 500);
}

// Every error status, the client's fault or the server's, is still the server's answer.
TEST_P(HttpGetTest, EveryErrorStatusIsAnAnswer)
{
    // Mixes common codes with unassigned ones such as 599, so that the rule has to hold for the
    // range and not for a list of known codes.
    const int statuses[]
        = { 400, 401, 403, 404, 405, 409, 410, 418, 422, 499, 500, 501, 502, 503, 599 };
    for (const int status : statuses) {
        // Each status has its own path and a body that names it, so an answer mixed up with an
        // earlier one on the same socket would be noticed.
        const QByteArray path = "/status" + QByteArray::number(status);
        server.route(path).status(status).body("told " + QByteArray::number(status));

        const auto [result, body] = fetched(server.url(QString::fromLatin1(path)), 5, bound);

        EXPECT_EQ(result.error, HttpError::None) << status << " " << result.message.toStdString();
        EXPECT_EQ(result.status, status);
        EXPECT_EQ(body, "told " + QByteArray::number(status));
    }
}

// What each answer that is broken, encoded unasked, boundless or missing gives. Nothing is
// decoded, so an encoded answer fails whole or cut. Without a Content-Length the end of the
// connection ends the body; a reset cuts it, like a body short of its Content-Length, and is
// a failure that keeps what arrived.
TEST_P(HttpGetTest, BrokenAndBoundlessAnswersEndAsTheyAre)
{
    // Equals 102400 bytes, which the error message calls 100 kB: a kB is 1024 bytes there. One 64
    // kB piece of the endless answer fits below it and two do not, so the cut falls inside a
    // piece.
    constexpr qint64 small = 100 * 1024;
    const QByteArray gzipped = QByteArray::fromBase64(
        "H4sIAAAAAAACA7PJKMnNsfNILCrKL8/MUxhljDJGGaOMUcYoYwQybPTB1SEAUV/e7xUHAAA=");
    server.route("/corrupt-gzip").body("not gzip at all").header("Content-Encoding", "gzip");
    server.route("/cut-gzip")
        .body(gzipped.first(gzipped.size() / 2))
        .header("Content-Encoding", "gzip");
    server.route("/whole-gzip").body(gzipped).header("Content-Encoding", "gzip");
    // Names an encoding that changes nothing, so this is the one Content-Encoding in the table
    // that is accepted.
    server.route("/identity").body("plain").header("Content-Encoding", "identity");
    server.route("/closed").body(QByteArray(5000, 'c')).withoutLength();
    server.route("/reset").body(QByteArray(5000, 'r')).withoutLength().reset();
    server.route("/endless").body(QByteArray(64 * 1024, 'e')).endless();
    // Exactly as long as the bound, which still passes: only a byte beyond it makes an answer too
    // large.
    server.route("/at-bound").body(QByteArray(small, 'b'));
    server.route("/silent").silent();
    struct Case
    {
        const char *path;
        HttpError error;
        qsizetype bodySize;
    };
    // The encoded answers leave 0 bytes, so they are turned down before any of the body is handed
    // over. A reset or a crossed bound comes later and keeps what had arrived.
    const Case cases[] = {
        { "/corrupt-gzip", HttpError::ProtocolFailure, 0 },
        { "/cut-gzip", HttpError::ProtocolFailure, 0 },
        { "/whole-gzip", HttpError::ProtocolFailure, 0 },
        { "/identity", HttpError::None, 5 },
        { "/closed", HttpError::None, 5000 },
        { "/reset", HttpError::ConnectionClosed, 5000 },
        { "/endless", HttpError::TooLarge, small },
        { "/at-bound", HttpError::None, small },
        { "/silent", HttpError::TimedOut, 0 },
    };
    for (const Case &c : cases) {
        // The time-out of 1 s is there for the silent route, which has no other way to end.
        const auto [result, body] = fetched(server.url(c.path), 1, small);

        EXPECT_EQ(result.error, c.error) << c.path << " " << result.message.toStdString();
        EXPECT_EQ(body.size(), c.bodySize) << c.path;
        if (c.error == HttpError::TooLarge) {
            EXPECT_EQ(result.message, "The answer is larger than 100 kB");
        }
    }
}

// Every line counts, of the head and of the trailers, and no trailer is kept; a head or
// trailers past the bound fail, with as much of the body as arrived before.
TEST_P(HttpGetTest, HeadsAndTrailersPastTheirBoundFail)
{
    // With their names, 30 of these fields come to about 240,000 bytes, below 256 * 1024 =
    // 262,144, and 40 come to about 320,000, above it. One field stays far below the 100 kB
    // allowed for a line, so it is the sum that fails.
    const QByteArray field(8000, 'h');
    // This reference is used again after another route has been added, so the test relies on
    // route() leaving earlier answers in place.
    TestHttpServer::Response &within = server.route("/head-within").body("ok");
    TestHttpServer::Response &over = server.route("/head-over").body("ok");
    for (int i = 0; i < 40; ++i) {
        const QByteArray name = "X-Field-" + QByteArray::number(i);
        over.header(name, field);
        if (i < 30)
            within.header(name, field);
    }
    server.route("/endless-head").endlessHead();
    server.route("/endless-trailers").body("picture").endlessTrailers();
    struct Case
    {
        const char *path;
        HttpError error;
        qsizetype bodySize;
        qsizetype fields;
    };
    // The head within the bound has its own 30 fields and 2 from the server, which are also the 2
    // seen with the endless trailers. A head that fails leaves no fields at all, while failing
    // trailers keep the 7 bytes of "picture" and the head that came before.
    const Case cases[] = {
        { "/head-within", HttpError::None, 2, 32 },
        { "/head-over", HttpError::TooLarge, 0, 0 },
        { "/endless-trailers", HttpError::TooLarge, 7, 2 },
        { "/endless-head", HttpError::TooLarge, 0, 0 },
    };
    for (const Case &c : cases) {
        const auto [result, body] = fetched(server.url(c.path), 5, bound);

        EXPECT_EQ(result.error, c.error) << c.path << " " << result.message.toStdString();
        if (result.error == HttpError::TooLarge) {
            EXPECT_EQ(result.message, "The head and trailers of the answer are larger than 256 kB");
        }
        EXPECT_EQ(body.size(), c.bodySize) << c.path;
        EXPECT_EQ(result.headers.pairs().size(), c.fields) << c.path;
        // Checked for failures too: an answer turned down for its size must not leave more than
        // the bound in memory.
        EXPECT_LE(heldBytes(result.headers), 256 * 1024) << c.path;
        EXPECT_FALSE(result.headers.contains("X-Trailer")) << c.path;
    }
}

// A line that never ends, be it the status line, a header or the size of a chunk, fails at the
// bound on one line, at once and holding no more than that; the socket's next request is
// answered as usual.
TEST_P(HttpGetTest, EndlessLinesFailAtTheirBound)
{
    using Line = TestHttpServer::Line;
    server.route("/status").endlessLine(Line::Status);
    server.route("/header").endlessLine(Line::Header);
    server.route("/chunk-size").endlessLine(Line::ChunkSize);
    server.route("/next").body("next");
    for (const char *path : { "/status", "/header", "/chunk-size" }) {
        // The 10 s are ample, so that the bound on the line ends the request and not the time-out.
        const auto [result, body] = fetched(server.url(path), 10, bound);

        EXPECT_EQ(result.error, HttpError::TooLarge) << path << " " << result.message.toStdString();
        EXPECT_EQ(result.message, "A line of the answer is longer than 100 kB") << path;
        EXPECT_TRUE(body.isEmpty()) << path;
        EXPECT_LE(heldBytes(result.headers), 100 * 1024) << path;
        // Uses the same socket again. Leftovers of the endless line must not be read as the start
        // of this answer.
        const Fetched next = fetched(server.url("/next"), 5, bound);
        EXPECT_EQ(next.result.error, HttpError::None) << path;
        EXPECT_EQ(next.body, "next") << path;
    }
}

TEST_P(HttpGetTest, ADeviceGetsTheBodyUpToTheBoundAndNoMore)
{
    server.route("/endless").body(QByteArray(64 * 1024, 'e')).endless();

    // The bound is no multiple of the 65,536 bytes of a piece: four make 262,144, and 37,856 more
    // still fit. The last piece therefore has to be written in part, neither dropped nor taken
    // whole.
    const auto [result, body] = fetched(server.url("/endless"), 5, 300000);

    EXPECT_EQ(result.error, HttpError::TooLarge);
    EXPECT_EQ(body, QByteArray(300000, 'e'));
}

// The server may have taken the form before it hung up, so it is not sent again; and the
// answer to a form is only counted, never kept.
TEST_F(HttpSocketTest, AFormGoesOutOnceAndItsAnswerIsNotKept)
{
    server.route("/hangup").closeAtOnce();
    server.route("/endless").body(QByteArray(64 * 1024, 'e')).endless();
    server.route("/thanks").body("thanks");
    const HTTPSocket::FormFields form { { "a", "1" } };

    const HttpResult hungUp = fetch(socket.post(server.url("/hangup"), form, 5, bound));
    runTask(QCoro::sleepFor(300ms)); // room for a second copy that must not come
    // Although the body is thrown away, its size still counts towards the bound; otherwise this
    // request would have no end.
    const HttpResult endless = fetch(socket.post(server.url("/endless"), form, 5, bound));
    const HttpResult thanked = fetch(socket.post(server.url("/thanks"), form, 5, bound));

    EXPECT_EQ(hungUp.error, HttpError::ConnectionClosed);
    EXPECT_EQ(endless.error, HttpError::TooLarge);
    EXPECT_EQ(thanked.error, HttpError::None);
    EXPECT_EQ(thanked.status, 200);
    for (const HttpResult &result : { hungUp, endless, thanked })
        EXPECT_TRUE(result.body.isEmpty());
    // One for each post. A form sent again after the hang-up would be the fourth.
    ASSERT_EQ(server.requests().size(), 3);
    for (const TestHttpServer::Request &request : server.requests())
        EXPECT_EQ(request.body, "a=1");
}

// A connection kept from an earlier answer may turn out dead only once the form has gone out
// on it. The server may have taken the form all the same, so it is not sent again.
TEST_F(HttpSocketTest, AFormIsNotSentAgainWhenAKeptConnectionHangsUp)
{
    server.route("/kept").body("kept").keepOpen();
    server.route("/hangup").closeAtOnce();

    // Has to come first: it leaves an open connection behind for the post to take up.
    const HttpResult kept = fetch(socket.get(server.url("/kept"), 5, bound));
    // HTTP clients commonly repeat a request when a reused connection turns out dead. For a GET
    // that does no harm, but a form could be delivered twice.
    const HttpResult hungUp = fetch(socket.post(server.url("/hangup"), { { "a", "1" } }, 5, bound));
    runTask(QCoro::sleepFor(300ms)); // room for a second copy that must not come

    EXPECT_EQ(kept.error, HttpError::None);
    EXPECT_EQ(hungUp.error, HttpError::ConnectionClosed);
    // The list also holds the GET from before, so the posts are counted by their method.
    const auto forms = std::count_if(server.requests().begin(), server.requests().end(),
        [](const TestHttpServer::Request &request) { return request.method == "POST"; });
    EXPECT_EQ(forms, 1);
}

// A sender whose form got no answer needs to know whether the server may have it: a form went
// out whole before a hang-up or a silence, and did not when no connection was made.
TEST_F(HttpSocketTest, AFailedPostTellsWhetherItsFormWentOutWhole)
{
    server.route("/hangup").closeAtOnce();
    server.route("/silent").silent();
    server.route("/thanks").body("thanks");
    const QUrl refused(QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort()));
    const HTTPSocket::FormFields small { { "a", "1" } };
    // The letter needs no escaping, so the body has 512 * 1024 + 2 = 524,290 bytes, far more than
    // goes out in one step. The flag has to wait for the last of them.
    const HTTPSocket::FormFields large { { "a", QString(512 * 1024, QLatin1Char('m')) } };
    struct Case
    {
        const char *what;
        QUrl url;
        HTTPSocket::FormFields form;
        HttpError error;
        bool formSent;
    };
    // The flag does not follow from the error alone being set: it is true for an answered form and
    // for two kinds of failure, and false where no connection came about.
    const Case cases[] = {
        { "hang-up", server.url("/hangup"), small, HttpError::ConnectionClosed, true },
        { "hang-up after a large form", server.url("/hangup"), large, HttpError::ConnectionClosed,
            true },
        { "silence", server.url("/silent"), small, HttpError::TimedOut, true },
        { "refused", refused, small, HttpError::ConnectionRefused, false },
        { "answered", server.url("/thanks"), small, HttpError::None, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const HttpResult result = fetch(socket.post(c.url, c.form, 1, bound));
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.formSent, c.formSent);
    }
    // A GET has no form, so the flag stays false even though the request reached the server before
    // the hang-up.
    EXPECT_FALSE(fetch(socket.get(server.url("/hangup"), 1, bound)).formSent);
}

TEST_P(HttpGetTest, TimeOutFiresWhenTheServerIsSilent)
{
    server.route("/silent").silent();
    QElapsedTimer clock;
    clock.start();

    const HttpResult result = fetched(server.url("/silent"), 1, bound).result;

    EXPECT_EQ(result.error, HttpError::TimedOut);
    // A time-out has the number -1, unlike the closed connection, whose number is 102.
    EXPECT_EQ(result.errorNumber(), -1);
    // No status line arrived, so there is no status to report.
    EXPECT_EQ(result.status, 0);
    // Somewhat less than the full second, to allow for timers that fire a little early.
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_LT(clock.elapsed(), testsupport::promptLimitMs);
    EXPECT_EQ(socket.errorCode(), HttpError::TimedOut);
}

TEST_P(HttpGetTest, TimeOutDoesNotCutOffASlowSteadyAnswer)
{
    // A piece every 200 ms, ten times within the time-out, for twice the time-out in all.
    const QByteArray body(200, 'd');
    server.route("/drip").body(body).drip(10, 200ms);

    // The body takes 200 / 10 = 20 pieces, about 4 s. A limit on the whole transfer would cut it
    // off near the middle, so the 2 s have to be counted anew whenever something arrives.
    const auto [result, received] = fetched(server.url("/drip"), 2, bound);

    EXPECT_EQ(result.error, HttpError::None) << result.message.toStdString();
    EXPECT_EQ(received, body);
}

// A download gives up on a server that sends too little for too long, however steadily, in
// its body or in its head; an answer above the low speed is taken whole however long it takes.
TEST_F(HttpSocketTest, AFileTransferGivesUpBelowTheLowSpeed)
{
    // One byte a second keeps resetting a time-out that waits for silence, so the 10 s passed
    // below would not end this transfer. Only the low speed can.
    server.route("/byte-a-second").body(QByteArray(12, 'b')).drip(1, 1000ms);
    TestHttpServer::Response &slowHead = server.route("/line-a-while").body("ok");
    for (int i = 0; i < 12; ++i)
        slowHead.header("X-Line-" + QByteArray::number(i), "1");
    // Sends 32 bytes a second. The twelve lines add up to some 160 bytes, which take about 5 s, so
    // the head is still incomplete when the 2 s of low speed are over.
    slowHead.drip(16, 500ms).dripHead();
    // Runs at 4 kB a second for about 4 s, twice the low-speed time, to show that the speed
    // decides and not the duration.
    server.route("/steady").body(QByteArray(16 * 1024, 's')).drip(1024, 250ms);
    socket.setLowSpeedTime(2);
    struct Case
    {
        const char *path;
        HttpError error;
    };
    const Case cases[] = {
        { "/byte-a-second", HttpError::TimedOut },
        { "/line-a-while", HttpError::TimedOut },
        { "/steady", HttpError::None },
    };
    for (const Case &c : cases) {
        QElapsedTimer clock;
        clock.start();

        // The way is fixed here because the test has no parameter: it is about transfers into a
        // file.
        auto transfer
            = httptest::fetchBy(FetchWay::IntoFile, socket, server.url(c.path), 10, bound);
        const HttpResult result = runTask(std::move(transfer)).result;

        EXPECT_EQ(result.error, c.error) << c.path << " " << result.message.toStdString();
        if (c.error == HttpError::TimedOut) {
            EXPECT_EQ(result.message, "Less than 1 kB a second arrived for 2 s");
            // The speed has to stay low for the whole 2 s before the transfer is given up; 100 ms
            // are allowed for the timers.
            EXPECT_GE(clock.elapsed(), 1900) << c.path;
            EXPECT_LT(clock.elapsed(), testsupport::promptLimitMs) << c.path;
        }
    }
}

TEST_P(HttpGetTest, AnswerShorterThanItsLengthIsAFailure)
{
    // Announces 1000 bytes and closes after 300. The missing 700 are what tells this end from a
    // regular one.
    server.route("/cut").body(QByteArray(1000, 'c')).truncate(300);

    const HttpResult result = fetched(server.url("/cut"), 5, bound).result;

    EXPECT_EQ(result.error, HttpError::ConnectionClosed);
    EXPECT_EQ(result.errorNumber(), 102);
    EXPECT_EQ(socket.errorCode(), HttpError::ConnectionClosed);
}

TEST_P(HttpGetTest, ServerClosingWithoutAnAnswerIsConnectionClosed)
{
    server.route("/hangup").closeAtOnce();

    const HttpResult result = fetched(server.url("/hangup"), 5, bound).result;

    EXPECT_EQ(result.error, HttpError::ConnectionClosed);
    // Zero marks that not even a status line came, in contrast to an answer that breaks off in its
    // body.
    EXPECT_EQ(result.status, 0);
}

TEST_P(HttpGetTest, RefusedConnectionGivesItsError)
{
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort()));

    const HttpResult result = fetched(url, 2, bound).result;

    EXPECT_EQ(result.error, HttpError::ConnectionRefused);
    EXPECT_FALSE(result.message.isEmpty());
    EXPECT_EQ(socket.errorCode(), HttpError::ConnectionRefused);
}

TEST_P(HttpGetTest, OtherLinksFailAtOnceWithoutARequestOrAWrite)
{
    // Three schemes other than HTTP, then an HTTP link without a host and an empty link: the right
    // scheme alone is not enough.
    const QString links[] = {
        QStringLiteral("file:///etc/hostname"),
        QStringLiteral("data:text/plain,hello"),
        QStringLiteral("ftp://127.0.0.1:%1/a").arg(server.port()),
        QStringLiteral("http:///no-host"),
        QString(),
    };
    for (const QString &link : links) {
        // A task starts running when it is called, before anyone awaits it. Being ready on the
        // next line therefore means that it ended without a turn of the event loop.
        QCoro::Task<Fetched> fetching = request(QUrl(link), 5, bound);

        EXPECT_TRUE(fetching.isReady()) << link.toStdString();
        const auto [result, body] = runTask(std::move(fetching));
        EXPECT_EQ(result.error, HttpError::UnsupportedUrl) << link.toStdString();
        EXPECT_TRUE(body.isEmpty());
    }
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(socket.errorCode(), HttpError::UnsupportedUrl);
}

TEST_P(HttpGetIntoTest, DeviceThatRefusesTheBodyFailsTheRequest)
{
    server.route("/a").body("content");
    QTemporaryFile existing;
    ASSERT_TRUE(existing.open());
    // A second handle on the existing file, so that the writing fails because of the mode and not
    // for want of a file.
    QFile readOnly(existing.fileName());
    ASSERT_TRUE(readOnly.open(QIODevice::ReadOnly));
    // A full disk: a file takes the bytes into its buffer and fails only when they go out.
    QFile full(QStringLiteral("/dev/full"));
    // Opening succeeds and the seven bytes of the body fit into a buffer, so the request has to
    // flush them before it can tell whether the writing worked.
    ASSERT_TRUE(full.open(QIODevice::WriteOnly));
    // Has a name but is left unopened, the third way in which a file can be unfit for the body.
    QFile closed(existing.fileName());

    EXPECT_EQ(fetch(getInto(server.url("/a"), readOnly, 5, bound)).error, HttpError::WriteFailed);
    EXPECT_EQ(fetch(getInto(server.url("/a"), full, 5, bound)).error, HttpError::WriteFailed);
    EXPECT_EQ(fetch(getInto(server.url("/a"), closed, 5, bound)).error, HttpError::WriteFailed);
}

TEST_F(HttpSocketTest, AsynchronousGetAnnouncesItsOutcomeExactlyOnce)
{
    server.route("/list.plist").body("<?xml?>").header("Content-Type", "text/xml");
    const QUrl refused(QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort()));
    struct Case
    {
        QUrl url;
        int pages;
        int errors;
        int number;
    };
    // The last column is the number that the Error signal carries: 103 for a refused connection
    // and 101 for a link that is not supported.
    const Case cases[] = {
        { server.url("/list.plist"), 1, 0, 0 },
        { refused, 0, 1, 103 },
        { QUrl(QStringLiteral("file:///etc/hostname")), 0, 1, 101 },
    };
    for (const Case &c : cases) {
        // The spies are made anew in each round, so their counts start at zero although the socket
        // is the same.
        QSignalSpy pages(&socket, &HTTPSocket::PageReceived);
        QSignalSpy errors(&socket, &HTTPSocket::Error);

        socket.getAsync(c.url, 5, bound);
        // Holds even for the file link, which fails at once: its signal still has to come later,
        // through the event loop, so that a caller can rely on one order of events.
        EXPECT_EQ(pages.size() + errors.size(), 0) << "announced before the call returned";
        (c.pages ? pages : errors).wait(testsupport::hangGuardMs);
        runTask(QCoro::sleepFor(300ms)); // room for a second announcement that must not come
        // Ends the test on a wrong count, because at(0) below needs an entry.
        ASSERT_EQ(pages.size(), c.pages) << c.url.toString().toStdString();
        ASSERT_EQ(errors.size(), c.errors) << c.url.toString().toStdString();
        if (c.pages) {
            EXPECT_EQ(pages.at(0).at(0).toUrl(), c.url);
            EXPECT_EQ(pages.at(0).at(1).toInt(), 200);
            EXPECT_EQ(pages.at(0).at(2).value<HttpHeaders>().Value("Content-Type"),
                QStringLiteral("text/xml"));
            EXPECT_EQ(pages.at(0).at(3).toByteArray(), "<?xml?>");
        } else {
            EXPECT_EQ(errors.at(0).at(0).toInt(), c.number);
        }
    }
}

TEST_P(HttpGetTest, CloseAbortsTheRequestUnderWay)
{
    server.route("/silent").silent();

    runTask([&]() -> QCoro::Task<> {
        // A time-out of 0 must not end the request by itself, which leaves Close() as the one
        // thing that can.
        QCoro::Task<Fetched> fetching = request(server.url("/silent"), 0, bound);
        // Without this wait Close() might come before the request is on its way, and the test
        // would show nothing about one under way.
        co_await server.waitForRequests(1);
        socket.Close();
        // The task outlives the closing and has to complete with an error; if it were merely
        // dropped, this would wait for ever.
        const Fetched aborted = co_await std::move(fetching);
        EXPECT_EQ(aborted.result.error, HttpError::Aborted);
    }());
    EXPECT_EQ(socket.errorCode(), HttpError::Aborted);
}

TEST(HttpSocketLifetime, SocketDestroyedMidRequestCompletesItsRequests)
{
    TestHttpServer server;
    server.route("/silent").silent();
    // Held by pointer so that the test can destroy the socket while its requests are open.
    auto socket = std::make_unique<HTTPSocket>();
    QSignalSpy errors(socket.get(), &HTTPSocket::Error);

    QTemporaryFile file;
    ASSERT_TRUE(file.open());

    runTask([&]() -> QCoro::Task<> {
        QCoro::Task<HttpResult> request = socket->get(server.url("/silent"), 0, bound);
        QCoro::Task<HttpResult> intoFile
            = socket->getIntoFile(server.url("/silent"), file, 0, bound);
        socket->getAsync(server.url("/silent"), 0, bound);
        // All three have to be at the server before the socket goes, one of each kind: into the
        // result, into a file and announced by signal.
        co_await server.waitForRequests(3);
        // The two tasks are awaited after this, so their completion must not depend on the socket
        // still being there.
        socket.reset();
        const HttpResult result = co_await std::move(request);
        EXPECT_EQ(result.error, HttpError::Aborted);
        const HttpResult fileResult = co_await std::move(intoFile);
        EXPECT_EQ(fileResult.error, HttpError::Aborted);
        // Leaves time for a late signal from the third request, which has no task to await.
        co_await QCoro::sleepFor(100ms);
    }());
    // A destroyed socket announces nothing, not even that its request was aborted; the tasks are
    // told instead.
    EXPECT_EQ(errors.size(), 0);
}

// Transfers from many sockets share one network thread; each writes its own file and
// completes once, whatever the others do.
TEST(HttpFileTransfers, ManyAtOnceEachCompleteOnceIntoTheirOwnFile)
{
    constexpr int count = 30;
    TestHttpServer server;
    for (int i = 0; i < count; ++i) {
        const QByteArray path = "/f" + QByteArray::number(i);
        // Every third transfer is cut short, 10 of the 30, so that failures happen among
        // successes. Number 2, for example, announces 1002 bytes and sends 500.
        if (i % 3 == 2)
            server.route(path).body(QByteArray(1000 + i, 'x')).truncate(500);
        else
            server.route(path).body(QByteArray(20000 + i, char('a' + i % 26))).drip(5000, 10ms);
    }
    // Neither sockets nor temporary files can be moved, hence the pointers. The files also have to
    // live until the end of the test, since a QTemporaryFile removes its file when it is
    // destroyed.
    std::vector<std::unique_ptr<HTTPSocket>> sockets;
    std::vector<std::unique_ptr<QTemporaryFile>> files;
    std::vector<QFuture<HttpResult>> transfers;
    for (int i = 0; i < count; ++i) {
        sockets.push_back(std::make_unique<HTTPSocket>());
        files.push_back(std::make_unique<QTemporaryFile>());
        ASSERT_TRUE(files.back()->open());
        // Gives a future instead of a task, and nothing is awaited in this loop, so all 30
        // transfers are started before any outcome is looked at.
        transfers.push_back(sockets.back()->startGetIntoFile(
            server.url(QStringLiteral("/f%1").arg(i)), *files.back(), 5, bound));
        // The file may close at once: the transfer has a descriptor of its own.
        files.back()->close();
    }
    // Keeps the event loop running until the last transfer has finished, the failed ones included.
    testsupport::runUntil([&transfers] {
        return std::all_of(transfers.begin(), transfers.end(),
            [](const QFuture<HttpResult> &transfer) { return transfer.isFinished(); });
    });

    for (int i = 0; i < count; ++i) {
        // Exactly one result means that the transfer completed once. It also has to be there
        // before result() is called below.
        ASSERT_EQ(transfers[i].resultCount(), 1) << i;
        const HttpResult result = transfers[i].result();
        // Opened again by name, since the handle used for the transfer was closed right after the
        // start.
        QFile written(files[i]->fileName());
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        if (i % 3 == 2) {
            EXPECT_EQ(result.error, HttpError::ConnectionClosed) << i;
        } else {
            EXPECT_EQ(result.error, HttpError::None) << i << result.message.toStdString();
            EXPECT_EQ(written.readAll(), QByteArray(20000 + i, char('a' + i % 26))) << i;
        }
    }
}
