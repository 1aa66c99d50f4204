#include <algorithm>
#include <chrono>
#include <memory>

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTemporaryFile>

#include <gtest/gtest.h>
#include <qcoro/qcorotimer.h>

#include "platform/httpsocket.h"
#include "tests/support/runtask.h"
#include "tests/support/testhttpserver.h"

using namespace std::chrono_literals;
using testsupport::runTask;
using testsupport::TestHttpServer;

namespace {

class HttpSocketTest : public ::testing::Test
{
protected:
    HttpResult fetch(QCoro::Task<HttpResult> task) { return runTask(std::move(task), 15s); }

    TestHttpServer server;
    HTTPSocket socket;
};

// A port that was free a moment ago and that nobody listens on now.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

} // namespace

TEST_F(HttpSocketTest, SendsItsDefaultHeadersAndNothingQtWouldAdd)
{
    QCoreApplication::setApplicationVersion(QStringLiteral("2.5"));
    server.route("/a").body("x").header("Set-Cookie", "id=1");
    fetch(socket.get(server.url("/a")));
    fetch(socket.get(server.url("/a")));

    ASSERT_EQ(server.requests().size(), 2);
    for (const TestHttpServer::Request &request : server.requests()) {
        EXPECT_EQ(request.header("Accept"), "*/*");
        EXPECT_EQ(request.header("Accept-Language"), "en");
        EXPECT_EQ(
            request.header("User-Agent"), QCoreApplication::applicationName().toUtf8() + "/2.5");
        EXPECT_FALSE(request.hasHeader("Cookie"));
    }
}

TEST_F(HttpSocketTest, CallerHeadersReplaceTheDefaultsUntilCleared)
{
    server.route("/a").body("x");
    socket.setRequestHeader("user-agent", "Fetcher/1.0 (+http://example.org/fetcher)");
    socket.setRequestHeader("Accept", "image/png");
    socket.setRequestHeader("X-Trace", "7");
    fetch(socket.get(server.url("/a")));
    socket.clearRequestHeaders();
    fetch(socket.get(server.url("/a")));

    ASSERT_EQ(server.requests().size(), 2);
    const TestHttpServer::Request &set = server.requests().at(0);
    EXPECT_EQ(set.header("User-Agent"), "Fetcher/1.0 (+http://example.org/fetcher)");
    EXPECT_EQ(set.header("X-Trace"), "7");
    const auto count = [&set](QByteArrayView name) {
        return std::count_if(set.headers.begin(), set.headers.end(), [name](const auto &pair) {
            return pair.first.compare(name, Qt::CaseInsensitive) == 0;
        });
    };
    EXPECT_EQ(count("Accept"), 1);
    EXPECT_EQ(count("User-Agent"), 1);
    EXPECT_EQ(set.header("Accept"), "image/png");
    const TestHttpServer::Request &cleared = server.requests().at(1);
    EXPECT_EQ(cleared.header("Accept"), "*/*");
    EXPECT_FALSE(cleared.hasHeader("X-Trace"));
    EXPECT_NE(cleared.header("User-Agent"), set.header("User-Agent"));
}

TEST_F(HttpSocketTest, GetKeepsTheBodyStatusAndHeaders)
{
    const QByteArray body("<html>\0binary\xff</html>", 22);
    server.route("/page").body(body).header("Content-Type", "text/html");

    const HttpResult result = fetch(socket.get(server.url("/page")));

    EXPECT_EQ(result.error, HttpError::None);
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.body, body);
    EXPECT_EQ(result.headers.Value("content-type"), QStringLiteral("text/html"));
    EXPECT_EQ(server.requests().at(0).method, "GET");
    EXPECT_EQ(socket.statusCode(), 200);
    EXPECT_EQ(socket.errorCode(), HttpError::None);
}

TEST_F(HttpSocketTest, GetIntoWritesTheBodyIntoTheDeviceAsItArrives)
{
    QByteArray body(4000, 'p');
    body[0] = '\x89';
    server.route("/a.png").body(body).drip(1000, 300ms);
    QTemporaryFile file;
    ASSERT_TRUE(file.open());

    runTask([&]() -> QCoro::Task<> {
        QCoro::Task<HttpResult> request = socket.getInto(server.url("/a.png"), &file, 5);
        while (file.size() == 0 && !request.isReady())
            co_await QCoro::sleepFor(10ms);
        // Part of the body is on disk while the rest is still on its way.
        EXPECT_FALSE(request.isReady());
        EXPECT_LT(file.size(), body.size());
        const HttpResult result = co_await std::move(request);
        EXPECT_TRUE(result.ok()) << result.message.toStdString();
        EXPECT_TRUE(result.body.isEmpty());
    }());

    file.seek(0);
    EXPECT_EQ(file.readAll(), body);
}

TEST_F(HttpSocketTest, HeadGivesTheHeadersWithoutABody)
{
    server.route("/b.jpg").body(QByteArray(500, 'j')).header("Content-Type", "image/jpeg");

    const HttpResult result = fetch(socket.GetHeaders(server.url("/b.jpg"), 3));

    EXPECT_EQ(result.error, HttpError::None);
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(result.headers.Value("Content-Type"), QStringLiteral("image/jpeg"));
    EXPECT_EQ(result.headers.Value("Content-Length"), QStringLiteral("500"));
    EXPECT_TRUE(result.body.isEmpty());
    EXPECT_EQ(server.requests().at(0).method, "HEAD");
}

TEST_F(HttpSocketTest, PostSendsTheFormUrlEncoded)
{
    server.route("/form.php").status(404).body("gone");
    const HTTPSocket::FormFields form { { "Client-Name", "Ann O'Neil" },
        { "Client-Message", "50% off!\r\nbye" }, { "Empty", "" } };

    const HttpResult result = fetch(socket.post(server.url("/form.php"), form, 10));

    // An error status is still an answer: the form arrived.
    EXPECT_EQ(result.error, HttpError::None);
    EXPECT_EQ(result.status, 404);
    const TestHttpServer::Request &request = server.requests().at(0);
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(
        request.body, "Client%2DName=Ann+O'Neil&Client%2DMessage=50%25+off%21%0D%0Abye&Empty=");
    EXPECT_EQ(request.header("Content-Length"), QByteArray::number(request.body.size()));
}

TEST(HttpSocketForm, EscapesItsSetOfCharactersAndTurnsBlanksIntoPlus)
{
    struct Case
    {
        QString text;
        QByteArray encoded;
    };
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
        EXPECT_EQ(HTTPSocket::encodeForm({ { c.text, c.text } }), c.encoded + '=' + c.encoded)
            << c.text.toStdString();
    }
    EXPECT_EQ(HTTPSocket::encodeForm({}), "");
    EXPECT_EQ(HTTPSocket::encodeForm({ { "a", "1" }, { "b", "" }, { "c", "3" } }), "a=1&b=&c=3");
}

TEST_F(HttpSocketTest, RedirectsAndErrorStatusesAreAnswersNotFollowed)
{
    server.route("/moved").status(302).header("Location", "/target").body("see /target");
    server.route("/target").body("target");
    server.route("/broken").status(500).body("oops");

    const HttpResult moved = fetch(socket.get(server.url("/moved")));
    EXPECT_EQ(moved.error, HttpError::None);
    EXPECT_EQ(moved.status, 302);
    EXPECT_EQ(moved.headers.Value("Location"), QStringLiteral("/target"));
    EXPECT_EQ(moved.body, "see /target");
    ASSERT_EQ(server.requests().size(), 1);

    const HttpResult missing = fetch(socket.get(server.url("/nothing-here")));
    EXPECT_EQ(missing.error, HttpError::None);
    EXPECT_EQ(missing.status, 404);
    EXPECT_EQ(missing.body, "Not Found");

    const HttpResult broken = fetch(socket.get(server.url("/broken")));
    EXPECT_EQ(broken.error, HttpError::None);
    EXPECT_EQ(broken.status, 500);
    EXPECT_EQ(socket.statusCode(), 500);
}

TEST_F(HttpSocketTest, TimeOutFiresWhenTheServerIsSilent)
{
    server.route("/silent").silent();
    QElapsedTimer clock;
    clock.start();

    const HttpResult result = fetch(socket.get(server.url("/silent"), 1));

    EXPECT_EQ(result.error, HttpError::TimedOut);
    EXPECT_EQ(result.errorNumber(), -1);
    EXPECT_EQ(result.status, 0);
    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_LT(clock.elapsed(), 5000);
    EXPECT_EQ(socket.errorCode(), HttpError::TimedOut);
}

TEST_F(HttpSocketTest, TimeOutDoesNotCutOffASlowSteadyAnswer)
{
    const QByteArray body(110, 'd');
    server.route("/drip").body(body).drip(10, 200ms); // about 2 s in all

    const HttpResult result = fetch(socket.get(server.url("/drip"), 1));

    EXPECT_EQ(result.error, HttpError::None) << result.message.toStdString();
    EXPECT_EQ(result.body, body);
}

TEST_F(HttpSocketTest, AnswerShorterThanItsLengthIsAFailure)
{
    server.route("/cut").body(QByteArray(1000, 'c')).truncate(300);
    QBuffer sink;
    sink.open(QIODevice::WriteOnly);

    const HttpResult intoString = fetch(socket.get(server.url("/cut")));
    const HttpResult intoDevice = fetch(socket.getInto(server.url("/cut"), &sink));

    EXPECT_EQ(intoString.error, HttpError::ConnectionClosed);
    EXPECT_EQ(intoString.errorNumber(), 102);
    EXPECT_EQ(intoDevice.error, HttpError::ConnectionClosed);
    EXPECT_EQ(socket.errorCode(), HttpError::ConnectionClosed);
}

TEST_F(HttpSocketTest, ServerClosingWithoutAnAnswerIsConnectionClosed)
{
    server.route("/hangup").closeAtOnce();

    const HttpResult result = fetch(socket.get(server.url("/hangup")));

    EXPECT_EQ(result.error, HttpError::ConnectionClosed);
    EXPECT_EQ(result.status, 0);
}

TEST_F(HttpSocketTest, RefusedConnectionGivesItsError)
{
    const QUrl url(QStringLiteral("http://127.0.0.1:%1/x").arg(closedPort()));

    const HttpResult result = fetch(socket.get(url, 2));

    EXPECT_EQ(result.error, HttpError::ConnectionRefused);
    EXPECT_FALSE(result.message.isEmpty());
    EXPECT_EQ(socket.errorCode(), HttpError::ConnectionRefused);
}

TEST_F(HttpSocketTest, OtherLinksFailAtOnceWithoutARequestOrAWrite)
{
    const QString links[] = {
        QStringLiteral("file:///etc/hostname"),
        QStringLiteral("data:text/plain,hello"),
        QStringLiteral("ftp://127.0.0.1:%1/a").arg(server.port()),
        QStringLiteral("http:///no-host"),
        QString(),
    };
    for (const QString &link : links) {
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        QCoro::Task<HttpResult> request = socket.getInto(QUrl(link), &sink, 5);

        EXPECT_TRUE(request.isReady()) << link.toStdString();
        const HttpResult result = fetch(std::move(request));
        EXPECT_EQ(result.error, HttpError::UnsupportedUrl) << link.toStdString();
        EXPECT_EQ(sink.pos(), 0);
        EXPECT_TRUE(sink.data().isEmpty());
    }
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(socket.errorCode(), HttpError::UnsupportedUrl);
}

TEST_F(HttpSocketTest, DeviceThatRefusesTheBodyFailsTheRequest)
{
    server.route("/a").body("content");
    QBuffer readOnly;
    readOnly.open(QIODevice::ReadOnly);
    // A full disk: the file takes the bytes into its buffer and fails only when they go out.
    QFile full(QStringLiteral("/dev/full"));
    ASSERT_TRUE(full.open(QIODevice::WriteOnly));

    EXPECT_EQ(fetch(socket.getInto(server.url("/a"), &readOnly)).error, HttpError::WriteFailed);
    EXPECT_EQ(fetch(socket.getInto(server.url("/a"), &full)).error, HttpError::WriteFailed);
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
    const Case cases[] = {
        { server.url("/list.plist"), 1, 0, 0 },
        { refused, 0, 1, 103 },
        { QUrl(QStringLiteral("file:///etc/hostname")), 0, 1, 101 },
    };
    for (const Case &c : cases) {
        QSignalSpy pages(&socket, &HTTPSocket::PageReceived);
        QSignalSpy errors(&socket, &HTTPSocket::Error);

        socket.getAsync(c.url);
        EXPECT_EQ(pages.size() + errors.size(), 0) << "announced before the call returned";
        (c.pages ? pages : errors).wait(5000);
        runTask(QCoro::sleepFor(300ms)); // room for a second announcement that must not come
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

TEST_F(HttpSocketTest, CloseAbortsTheRequestUnderWay)
{
    server.route("/silent").silent();

    runTask([&]() -> QCoro::Task<> {
        QCoro::Task<HttpResult> request = socket.get(server.url("/silent"));
        co_await server.waitForRequests(1);
        socket.Close();
        const HttpResult result = co_await std::move(request);
        EXPECT_EQ(result.error, HttpError::Aborted);
    }());
    EXPECT_EQ(socket.errorCode(), HttpError::Aborted);
}

TEST(HttpSocketLifetime, SocketDestroyedMidRequestCompletesItsRequests)
{
    TestHttpServer server;
    server.route("/silent").silent();
    auto socket = std::make_unique<HTTPSocket>();
    QSignalSpy errors(socket.get(), &HTTPSocket::Error);

    runTask([&]() -> QCoro::Task<> {
        QCoro::Task<HttpResult> request = socket->get(server.url("/silent"));
        socket->getAsync(server.url("/silent"));
        co_await server.waitForRequests(2);
        socket.reset();
        const HttpResult result = co_await std::move(request);
        EXPECT_EQ(result.error, HttpError::Aborted);
        co_await QCoro::sleepFor(100ms);
    }());
    EXPECT_EQ(errors.size(), 0);
}
