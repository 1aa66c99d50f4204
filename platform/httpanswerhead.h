#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include "platform/httpanswerrules.h"
#include "platform/httpheaders.h"

// The head of an answer as curl hands it over, line by line: the status line and header lines
// of every head, of an interim "100 Continue" as well, then the trailers after a chunked body.
// The last head is the answer's. Every line counts against HttpAnswerRules::MaxHeadBytes,
// trailers too, since a server could send either without end; nothing reads trailers, so
// they are not kept.
class HttpAnswerHead final
{
public:
    enum class Taken {
        Line,
        LastLine, // the empty line that ends the answer's head
        PastBound, // the line passed the bound; nothing more is taken
    };

    // One line, its line end included.
    Taken take(QByteArrayView line);

    // Whether the answer's own head has ended; trailers may follow.
    bool isComplete() const { return myComplete; }
    int status() const { return myStatus; }
    bool isHttp1() const { return myHttp1; }
    HttpHeaders headers() const { return HttpHeaders(myPairs); }

private:
    void startAnswer(QByteArrayView statusLine);

    qint64 myRoom = HttpAnswerRules::MaxHeadBytes; // bytes of head and trailers still taken
    QList<HttpHeaders::Pair> myPairs;
    int myStatus = 0;
    bool myHttp1 = false;
    bool myComplete = false;
};
