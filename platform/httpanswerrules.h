#pragma once

#include <QByteArrayView>
#include <QString>

// What every way of fetching holds an answer to, whichever client receives it: the request
// asks for the identity encoding and nothing here decodes, and every body has a bound.
class HttpAnswerRules final
{
public:
    // Whether the encoding that an answer names is one that the request's Accept-Encoding
    // asked for; none and "identity" always are.
    static bool EncodingAsked(QByteArrayView contentEncoding, QByteArrayView acceptEncoding);

    static QString UnaskedEncodingMessage(QByteArrayView contentEncoding);
    static QString TooLargeMessage(qint64 maxBodyBytes);
    static QString WriteFailedMessage();
    // Of a request that its socket ended.
    static QString ClosedMessage();
};
