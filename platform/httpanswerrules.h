#pragma once

#include <QByteArrayView>
#include <QString>

// What every way of fetching holds an answer to, whichever client receives it: the request
// asks for the identity encoding and nothing here decodes, every body has a bound, and so
// has every head.
class HttpAnswerRules final
{
public:
    // The most that an answer's head and trailers may hold together, heads of interim answers
    // included: far more than servers send, and below curl's own limit of 300 KB, which does
    // not count trailers.
    static constexpr qint64 MaxHeadBytes = 256 * 1024;
    // The most that one line of an answer may hold: its status line, a header, or the line
    // with the size of a chunk. It is curl's own bound on a line of the head.
    static constexpr qint64 MaxLineBytes = 100 * 1024;

    // Whether the encoding that an answer names is one that the request's Accept-Encoding
    // asked for; none and "identity" always are.
    static bool EncodingAsked(QByteArrayView contentEncoding, QByteArrayView acceptEncoding);

    static QString UnaskedEncodingMessage(QByteArrayView contentEncoding);
    static QString TooLargeMessage(qint64 maxBodyBytes);
    static QString HeadTooLargeMessage();
    static QString LineTooLongMessage();
    static QString WriteFailedMessage();
    // Of a request that its socket ended.
    static QString ClosedMessage();
};
