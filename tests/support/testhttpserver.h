#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <utility>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <qcoro/qcorotask.h>

namespace testsupport {

// An HTTP/1.1 server on 127.0.0.1 for tests, on a port the system chooses. It lives on the
// thread that made it (the GUI thread) and answers while the event loop runs, so it serves
// QSignalSpy::wait as well as coroutines under runTask. Every answer closes its connection
// unless its route keeps it open.
//
//     TestHttpServer server;
//     server.route("/a.png").body(png).header("Content-Type", "image/png");
//     server.route("/slow").body(bytes).drip(100, 200ms);
//     server.route("/later").body(png).held(); ... server.release("/later");
//     server.route("/old").status(302).header("Location", "/a.png");
//     server.route("/junk").body(QByteArray(64 * 1024, 'j')).endless();
//     server.route("/tail").body(png).endlessTrailers();
//     ... server.url("/a.png") ... server.requests().at(0).header("User-Agent") ...
//
// A path without a route gets the fallback, a 404 unless the test changes it. A route's path
// may carry a query; a request matches its whole target first, then its path alone.
class TestHttpServer final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TestHttpServer)

public:
    using Headers = QList<std::pair<QByteArray, QByteArray>>;

    // A line of an answer that endlessLine never ends.
    enum class Line {
        Status, // after "HTTP/1.1 200 "
        Header, // after the status line and "X-Filler: "
        ChunkSize, // of a chunked body, after the size of its first chunk and ";"
    };

    // What the server does with a request. Setters return the response so that calls chain.
    class Response
    {
    public:
        // The status line's code; the reason phrase follows from it.
        Response &status(int code);
        // Sent with a Content-Length of its size unless a Content-Length header is set.
        Response &body(QByteArray content);
        Response &header(QByteArray name, QByteArray value);
        // Waits this long after the request before answering.
        Response &delay(std::chrono::milliseconds wait);
        // Holds the answer back until the test releases it (TestHttpServer::release), so that
        // the request is still under way whatever the machine's speed.
        Response &held();
        // Sends the body in chunks of this many bytes, one chunk per interval.
        Response &drip(qsizetype chunkSize, std::chrono::milliseconds interval);
        // With drip: sends the first bytes of the body at once, then drips the rest.
        Response &burst(qsizetype firstBytes);
        // Drips the head as well, from its status line on.
        Response &dripHead();
        // Announces the whole body, sends only its first bytes and closes the connection.
        Response &truncate(qsizetype sentBytes);
        // Reads the request and never answers nor closes.
        Response &silent();
        // Reads the request and closes the connection without an answer.
        Response &closeAtOnce();
        // Sends no Content-Length: the end of the connection ends the body.
        Response &withoutLength();
        // Ends the connection with a reset instead of an orderly close, once the body (or
        // its truncated part) has gone out.
        Response &reset();
        // Sends the body again and again and never ends; no Content-Length. The client's
        // reading paces it, so it never piles up in the server.
        Response &endless();
        // Sends header lines after the status line and never ends them. The client's reading
        // paces them.
        Response &endlessHead();
        // Sends the body chunked, as one chunk, then trailer lines that never end. The
        // client's reading paces them.
        Response &endlessTrailers();
        // Sends the answer up to the line, then the line without end. The client's reading
        // paces it.
        Response &endlessLine(Line line);
        // Keeps the connection open after the answer, for the next request; without it every
        // answer closes its connection.
        Response &keepOpen();

    private:
        friend class TestHttpConnection;
        friend class TestHttpServer;
        enum class Behaviour { Answer, Silent, Close };

        int myStatus = 200;
        Headers myHeaders;
        QByteArray myBody;
        std::chrono::milliseconds myDelay { 0 };
        qsizetype myChunkSize = 0;
        std::chrono::milliseconds myInterval { 0 };
        qsizetype myBurst = 0;
        qsizetype mySentBytes = -1;
        bool myLengthSent = true;
        bool myReset = false;
        bool myEndless = false;
        bool myHeadDripped = false;
        bool myEndlessHead = false;
        bool myEndlessTrailers = false;
        std::optional<Line> myEndlessLine;
        bool myKeptOpen = false;
        bool myHeld = false;
        Behaviour myBehaviour = Behaviour::Answer;
    };

    // One request as it arrived.
    struct Request
    {
        QByteArray method;
        QByteArray target; // path and query, as sent
        Headers headers; // in the order they arrived, names as sent
        QByteArray body;

        // The first value of the header, whatever the case of its name; empty when absent.
        QByteArray header(QByteArrayView name) const;
        bool hasHeader(QByteArrayView name) const;
    };

    explicit TestHttpServer(QObject *parent = nullptr);
    // A server on another loopback address (127.x.y.z) and a given port, such as the port of
    // a first server: a second host beside it.
    TestHttpServer(const QHostAddress &address, quint16 port, QObject *parent = nullptr);

    // The response for a target, made as an empty 200 the first time it is asked for.
    Response &route(const QByteArray &target);
    Response &fallback() { return myFallback; }

    QUrl url(const QString &target = QStringLiteral("/")) const;
    quint16 port() const { return myListener.serverPort(); }
    const QList<Request> &requests() const { return myRequests; }
    // Finishes once this many requests have arrived in all. Coroutines wait with this rather
    // than with qCoro(&server, &TestHttpServer::requestReceived): QCoro 0.8 resumes a waiter
    // twice, after it is gone, when the signal comes twice in one turn of the event loop.
    QCoro::Task<> waitForRequests(qsizetype count);
    // Sends the answers held back for the route (every held answer, the fallback's too, when
    // none is named) and answers its later requests at once.
    void release(const QByteArray &target = {});

    // Used by the connections: records a request and gives the response it gets.
    Response answer(Request request);

signals:
    void requestReceived();
    // The route's held answers go out; an empty target stands for every route.
    void released(const QByteArray &target);

private:
    void accept();

    QTcpServer myListener;
    std::map<QByteArray, Response> myRoutes;
    Response myFallback;
    QList<Request> myRequests;
};

} // namespace testsupport
