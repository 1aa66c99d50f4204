#include "platform/httpanswerhead.h"

HttpAnswerHead::Taken HttpAnswerHead::take(QByteArrayView line)
{
    myRoom -= line.size();
    if (myRoom < 0)
        return Taken::PastBound;
    if (myComplete)
        return Taken::Line;
    line = line.trimmed();
    if (line.startsWith("HTTP/")) {
        startAnswer(line);
        return Taken::Line;
    }
    if (line.isEmpty()) {
        // An interim answer's head ends, and the next answer's begins.
        if (myStatus < 200)
            return Taken::Line;
        myComplete = true;
        return Taken::LastLine;
    }
    const qsizetype colon = line.indexOf(':');
    if (colon > 0)
        myPairs.append({ line.first(colon).trimmed().toByteArray(),
            line.sliced(colon + 1).trimmed().toByteArray() });
    return Taken::Line;
}

void HttpAnswerHead::startAnswer(QByteArrayView statusLine)
{
    myPairs.clear();
    myHttp1 = statusLine.startsWith("HTTP/1.");
    const QList<QByteArray> parts = statusLine.toByteArray().split(' ');
    myStatus = parts.size() > 1 ? parts.at(1).toInt() : 0;
}
