/*
 * Plays one scripted HTTP exchange at a time over a socket. Incoming bytes gather in read until
 * head and body are complete; the server then supplies the response, and play leads through an
 * optional hold and delay to sendHead. From there the answer goes out at once, in timed chunks, or
 * without end as the client takes it. Answers that end go through finish, which closes, resets or
 * returns to read. myBodyLength and myAnswered tell which phase the reading is in, and the object
 * deletes itself when the socket disconnects.
 */
#include "tests/support/testhttpconnection.h"

#include <sys/socket.h>

#include <QTcpSocket>

namespace testsupport {

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// 64 KB of header lines under one name.
QByteArray fillerLines(const QByteArray &name)
{
    // A line is the name plus 64 bytes: ": ", 60 letters and the line end. "X-Filler" makes 72
    // bytes, so 910 lines give 65520 bytes, just under 64 KB.
    return (name + ": " + QByteArray(60, 'f') + "\r\n").repeated(64 * 1024 / (name.size() + 64));
}

} // namespace

TestHttpConnection::TestHttpConnection(QTcpSocket *socket, TestHttpServer &server)
    : QObject(&server)
    , mySocket(socket)
    , myServer(server)
{
    // Takes the socket over from the listener, so that it is deleted with this connection.
    mySocket->setParent(this);
    connect(mySocket, &QTcpSocket::readyRead, this, &TestHttpConnection::read);
    connect(mySocket, &QTcpSocket::disconnected, this, &QObject::deleteLater);
    connect(&myDripTimer, &QTimer::timeout, this, &TestHttpConnection::sendChunk);
    // Bytes that came before readyRead was connected raise no new signal, so they are fetched now.
    read();
}

void TestHttpConnection::read()
{
    // While an answer is under way, further bytes wait in the socket until awaitNextRequest reads
    // them.
    if (myAnswered)
        return;
    myBuffer += mySocket->readAll();
    // A negative length means that the head is still to be parsed; a body arriving in several
    // pieces does not parse it again.
    if (myBodyLength < 0) {
        const qsizetype headEnd = myBuffer.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        if (!parseHead(headEnd)) {
            mySocket->abort();
            return;
        }
    }
    if (myBuffer.size() < myBodyLength)
        return;
    myRequest.body = myBuffer.first(myBodyLength);
    myAnswered = true;
    myResponse = myServer.answer(myRequest);
    play();
}

bool TestHttpConnection::parseHead(qsizetype headEnd)
{
    const QList<QByteArray> lines = myBuffer.first(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    if (requestLine.size() != 3)
        return false;
    myRequest.method = requestLine.at(0);
    myRequest.target = requestLine.at(1);
    myBodyLength = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines.at(i).indexOf(':');
        // Rejects a line without a colon (-1) as well as one with an empty name (0).
        if (colon <= 0)
            return false;
        QByteArray name = lines.at(i).first(colon).trimmed();
        QByteArray value = lines.at(i).mid(colon + 1).trimmed();
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            myBodyLength = value.toLongLong();
        myRequest.headers.append({ std::move(name), std::move(value) });
    }
    // The head and its empty line go, so the buffer now starts with the body and read can compare
    // its size with myBodyLength directly.
    myBuffer.remove(0, headEnd + 4);
    return true;
}

void TestHttpConnection::play()
{
    using Behaviour = TestHttpServer::Response::Behaviour;
    switch (myResponse.myBehaviour) {
    case Behaviour::Silent:
        return;
    case Behaviour::Close:
        // finish still applies here, so a response with reset ends in a reset rather than an
        // orderly close.
        finish();
        return;
    case Behaviour::Answer:
        // myResponse is this connection's own copy. Clearing the flag on the route does not reach
        // it, so only the signal lets the answer go.
        if (myResponse.myHeld)
            myHold = connect(&myServer, &TestHttpServer::released, this,
                &TestHttpConnection::answerWhenReleased);
        else
            answerAfterDelay();
        return;
    }
}

void TestHttpConnection::answerWhenReleased(const QByteArray &target)
{
    const QByteArray &asked = myRequest.target;
    const qsizetype query = asked.indexOf('?');
    // An empty target releases everything; otherwise the whole target or its path must match, so
    // "/later" also releases "/later?x=1".
    if (!target.isEmpty() && target != asked
        && target != asked.first(query < 0 ? asked.size() : query))
        return;
    // Without this, a second release would send the answer twice.
    disconnect(myHold);
    answerAfterDelay();
}

void TestHttpConnection::answerAfterDelay()
{
    // With this object as context, the timer does nothing once the connection is gone.
    QTimer::singleShot(myResponse.myDelay, this, &TestHttpConnection::sendHead);
}

void TestHttpConnection::sendHead()
{
    if (myRequest.method != "HEAD")
        myPending = myResponse.mySentBytes < 0 ? myResponse.myBody
                                               : myResponse.myBody.left(myResponse.mySentBytes);
    // Comes before the head is written, because each endless form writes its own beginning.
    if (sendEndless())
        return;
    // With the head in front of the pending bytes, burst and chunk size count from the status
    // line.
    if (myResponse.myHeadDripped)
        myPending.prepend(head());
    else
        mySocket->write(head());
    if (myResponse.myChunkSize <= 0) {
        mySocket->write(myPending);
        finish();
        return;
    }
    mySocket->write(myPending.left(myResponse.myBurst));
    myPending.remove(0, myResponse.myBurst);
    // The timer starts before the first chunk, so that sendChunk can stop it if that chunk is also
    // the last. For 1000 bytes with a burst of 300 and chunks of 100, 400 bytes go out now and the
    // rest in six ticks.
    myDripTimer.start(myResponse.myInterval);
    sendChunk();
}

bool TestHttpConnection::sendEndless()
{
    if (myResponse.myEndlessLine) {
        sendWithoutEnd(lineStart(*myResponse.myEndlessLine), QByteArray(64 * 1024, 'f'));
        return true;
    }
    if (myResponse.myEndlessHead) {
        sendWithoutEnd(statusLine(), fillerLines("X-Filler"));
        return true;
    }
    if (myResponse.myEndlessTrailers) {
        // Chunk sizes are hexadecimal: 255 bytes are announced as "ff". The chunk of size 0 ends
        // the body, and what follows counts as trailers.
        const QByteArray chunk
            = QByteArray::number(myPending.size(), 16) + "\r\n" + myPending + "\r\n0\r\n";
        sendWithoutEnd(head() + chunk, fillerLines("X-Trailer"));
        return true;
    }
    // An empty body gives nothing to repeat, so such an answer goes out in the ordinary way.
    if (myResponse.myEndless && !myPending.isEmpty()) {
        sendWithoutEnd(head(), myPending);
        return true;
    }
    return false;
}

QByteArray TestHttpConnection::lineStart(TestHttpServer::Line line) const
{
    using Line = TestHttpServer::Line;
    switch (line) {
    case Line::Status:
        return "HTTP/1.1 200 ";
    case Line::Header:
        return statusLine() + "X-Filler: ";
    case Line::ChunkSize:
        // The semicolon opens a chunk extension, which lasts until the line ends.
        return head() + "1;";
    }
    return {};
}

QByteArray TestHttpConnection::statusLine() const
{
    const int status = myResponse.myStatus;
    return "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
}

QByteArray TestHttpConnection::head() const
{
    QByteArray head = statusLine();
    bool lengthGiven = false;
    for (const auto &[name, value] : myResponse.myHeaders) {
        head += name + ": " + value + "\r\n";
        lengthGiven = lengthGiven || name.compare("Content-Length", Qt::CaseInsensitive) == 0;
    }
    // The size is that of the whole body, even when less is sent: 100 bytes truncated to 10 still
    // announce 100, so the client sees the body break off.
    if (!lengthGiven && myResponse.myLengthSent)
        head += "Content-Length: " + QByteArray::number(myResponse.myBody.size()) + "\r\n";
    if (myResponse.myEndlessTrailers || myResponse.myEndlessLine == TestHttpServer::Line::ChunkSize)
        head += "Transfer-Encoding: chunked\r\n";
    if (!myResponse.myKeptOpen)
        head += "Connection: close\r\n";
    return head + "\r\n";
}

void TestHttpConnection::sendWithoutEnd(const QByteArray &first, QByteArray repeated)
{
    mySocket->write(first);
    myPending = std::move(repeated);
    connect(mySocket, &QTcpSocket::bytesWritten, this, &TestHttpConnection::sendMore);
    sendMore();
}

void TestHttpConnection::sendChunk()
{
    mySocket->write(myPending.left(myResponse.myChunkSize));
    myPending.remove(0, myResponse.myChunkSize);
    if (myPending.isEmpty()) {
        myDripTimer.stop();
        finish();
    }
}

// Runs again whenever bytes have left the socket. Rounds are added only while less than one is
// queued, so with 64 KB rounds the loop never queues 128 KB. It does not reach finish; the client
// ends the exchange.
void TestHttpConnection::sendMore()
{
    // Another round only when the client has taken most of the last one.
    while (mySocket->bytesToWrite() < myPending.size())
        mySocket->write(myPending);
}

void TestHttpConnection::finish()
{
    if (myResponse.myKeptOpen) {
        awaitNextRequest();
        return;
    }
    if (!myResponse.myReset) {
        // Whatever is still buffered goes out before the connection closes.
        mySocket->disconnectFromHost();
        return;
    }
    // A reset discards what is still queued, so the body goes out first; closing with a
    // zero linger time then sends RST instead of FIN.
    mySocket->flush();
    if (mySocket->bytesToWrite() > 0) {
        // finish runs again as the socket drains, until nothing is left. The unique connection
        // keeps those repeated runs from adding further ones.
        connect(mySocket, &QTcpSocket::bytesWritten, this, &TestHttpConnection::finish,
            Qt::UniqueConnection);
        return;
    }
    const linger zero { 1, 0 };
    ::setsockopt(
        static_cast<int>(mySocket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &zero, sizeof zero);
    mySocket->abort();
}

void TestHttpConnection::awaitNextRequest()
{
    // parseHead has already removed the head, so dropping the body leaves just the bytes of a
    // following request.
    myBuffer.remove(0, myRequest.body.size());
    myBodyLength = -1;
    myAnswered = false;
    myRequest = {};
    myResponse = {};
    // The next request may already be buffered in full, in which case no readyRead would announce
    // it.
    read();
}

} // namespace testsupport
