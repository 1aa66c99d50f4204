/*
 * Holds the scripted responses and the record of requests for a local HTTP server. The setters
 * only fill in fields, which the connections interpret when they play an answer. Each accepted
 * socket gets a connection, which hands its parsed request to answer and receives a copy of the
 * matching response. Changing a route therefore affects later requests only, and release has to
 * both clear the held flags and signal the connections that already wait.
 */
#include "tests/support/testhttpserver.h"

#include <algorithm>

#include <QTcpSocket>

#include <qcoro/qcorotimer.h>

#include "tests/support/testhttpconnection.h"

namespace testsupport {

using Response = TestHttpServer::Response;

Response &Response::status(int code)
{
    myStatus = code;
    return *this;
}

Response &Response::body(QByteArray content)
{
    myBody = std::move(content);
    return *this;
}

Response &Response::header(QByteArray name, QByteArray value)
{
    // Appends without replacing, so setting a name twice sends it twice.
    myHeaders.append({ std::move(name), std::move(value) });
    return *this;
}

Response &Response::delay(std::chrono::milliseconds wait)
{
    myDelay = wait;
    return *this;
}

Response &Response::held()
{
    myHeld = true;
    return *this;
}

Response &Response::drip(qsizetype chunkSize, std::chrono::milliseconds interval)
{
    // A size of zero or less turns dripping off, and burst and interval then have no effect.
    myChunkSize = chunkSize;
    myInterval = interval;
    return *this;
}

Response &Response::burst(qsizetype firstBytes)
{
    myBurst = firstBytes;
    return *this;
}

Response &Response::dripHead()
{
    myHeadDripped = true;
    return *this;
}

Response &Response::truncate(qsizetype sentBytes)
{
    // Zero sends a head with no body; a negative number, the default, sends the whole body.
    mySentBytes = sentBytes;
    return *this;
}

Response &Response::silent()
{
    // Shares its field with closeAtOnce, so the later call of the two wins.
    myBehaviour = Behaviour::Silent;
    return *this;
}

Response &Response::closeAtOnce()
{
    myBehaviour = Behaviour::Close;
    return *this;
}

Response &Response::withoutLength()
{
    myLengthSent = false;
    return *this;
}

Response &Response::reset()
{
    myReset = true;
    return *this;
}

Response &Response::endless()
{
    myEndless = true;
    // Stops only the computed length; a Content-Length set through header is still sent.
    myLengthSent = false;
    return *this;
}

Response &Response::endlessHead()
{
    myEndlessHead = true;
    return *this;
}

Response &Response::endlessTrailers()
{
    myEndlessTrailers = true;
    myLengthSent = false;
    return *this;
}

Response &Response::endlessLine(Line line)
{
    myEndlessLine = line;
    return *this;
}

Response &Response::keepOpen()
{
    myKeptOpen = true;
    return *this;
}

QByteArray TestHttpServer::Request::header(QByteArrayView name) const
{
    for (const auto &[key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

bool TestHttpServer::Request::hasHeader(QByteArrayView name) const
{
    return std::any_of(headers.begin(), headers.end(),
        [name](const auto &pair) { return pair.first.compare(name, Qt::CaseInsensitive) == 0; });
}

// Port 0 lets the system pick a free port, so servers running side by side do not collide.
TestHttpServer::TestHttpServer(QObject *parent)
    : TestHttpServer(QHostAddress(QHostAddress::LocalHost), 0, parent)
{ }

TestHttpServer::TestHttpServer(const QHostAddress &address, quint16 port, QObject *parent)
    : QObject(parent)
{
    myFallback.status(404).body("Not Found");
    connect(&myListener, &QTcpServer::newConnection, this, &TestHttpServer::accept);
    // Ends the program, since no test can go on without its server.
    if (!myListener.listen(address, port))
        qFatal("test HTTP server: cannot listen: %s", qPrintable(myListener.errorString()));
}

Response &TestHttpServer::route(const QByteArray &target)
{
    // A map keeps its elements in place, so the reference stays valid while other routes are
    // added.
    return myRoutes[target];
}

QUrl TestHttpServer::url(const QString &target) const
{
    // The target is filled in last, so that a "%20" in it is not taken for a placeholder by a
    // later arg. It needs its own leading slash.
    return QUrl(QStringLiteral("http://%1:%2%3")
                    .arg(myListener.serverAddress().toString())
                    .arg(port())
                    .arg(target));
}

QCoro::Task<> TestHttpServer::waitForRequests(qsizetype count)
{
    using namespace std::chrono_literals;
    // Counts from the server's start, not from this call, so it finishes at once if enough
    // requests have come already.
    while (myRequests.size() < count)
        co_await QCoro::sleepFor(5ms);
}

void TestHttpServer::release(const QByteArray &target)
{
    if (target.isEmpty()) {
        for (auto &[path, response] : myRoutes)
            response.myHeld = false;
        myFallback.myHeld = false;
    } else if (const auto found = myRoutes.find(target); found != myRoutes.end()) {
        found->second.myHeld = false;
    }
    emit released(target);
}

Response TestHttpServer::answer(Request request)
{
    const qsizetype query = request.target.indexOf('?');
    const QByteArray path = query < 0 ? request.target : request.target.first(query);
    // "/a.png?v=2" looks for a route with that query, then for "/a.png", then takes the fallback.
    auto found = myRoutes.find(request.target);
    if (found == myRoutes.end())
        found = myRoutes.find(path);
    Response response = found == myRoutes.end() ? myFallback : found->second;
    // Recorded before the signal, so a slot finds the request in the list. The response is already
    // copied, so a route changed in that slot counts from the next request on.
    myRequests.append(std::move(request));
    emit requestReceived();
    return response;
}

void TestHttpServer::accept()
{
    // One signal can stand for several waiting sockets, hence the loop. A connection is a child of
    // the server and goes with it at the latest.
    while (QTcpSocket *socket = myListener.nextPendingConnection())
        new TestHttpConnection(socket, *this);
}

} // namespace testsupport
