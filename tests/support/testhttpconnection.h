#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include "tests/support/testhttpserver.h"

class QTcpSocket;

namespace testsupport {

// One accepted connection of the test server: it reads one request, asks the server for the
// response and plays it out (delay, drip, truncation, silence, an endless body, head, line or
// trailers), then closes or resets the connection and goes away, or reads the next request
// when the response keeps the connection open.
class TestHttpConnection final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TestHttpConnection)

public:
    TestHttpConnection(QTcpSocket *socket, TestHttpServer &server);

private:
    void read();
    bool parseHead(qsizetype headEnd);
    void play();
    // Answers once the server releases the route of a held answer.
    void answerWhenReleased(const QByteArray &target);
    void answerAfterDelay();
    void sendHead();
    // Sends what the response has without end, if anything; false when it has nothing.
    bool sendEndless();
    // What goes before the line that never ends.
    QByteArray lineStart(TestHttpServer::Line line) const;
    QByteArray statusLine() const;
    // The status line and the headers, with the empty line that ends them.
    QByteArray head() const;
    // Sends the first bytes, then the repeated ones again and again.
    void sendWithoutEnd(const QByteArray &first, QByteArray repeated);
    void sendChunk();
    void sendMore();
    void finish();
    // Reads the next request of a connection kept open.
    void awaitNextRequest();

    QTcpSocket *mySocket; // a child of this connection
    TestHttpServer &myServer;
    QByteArray myBuffer;
    qsizetype myBodyLength = -1; // known once the head has been read
    bool myAnswered = false;
    TestHttpServer::Request myRequest;
    TestHttpServer::Response myResponse;
    QByteArray myPending; // what is still to send, or what is sent again and again
    QTimer myDripTimer;
    QMetaObject::Connection myHold;
};

} // namespace testsupport
