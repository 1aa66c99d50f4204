#include "platform/httpanswerrules.h"

#include <algorithm>

#include <QByteArray>
#include <QCoreApplication>
#include <QList>
#include <QLocale>

namespace {

QString translated(const char *text)
{
    return QCoreApplication::translate("HttpAnswerRules", text);
}

// "1 MB", "2 GB": a bound as the messages name it.
QString sizeOf(qint64 bytes)
{
    return QLocale::c().formattedDataSize(bytes, 0, QLocale::DataSizeTraditionalFormat);
}

} // namespace

bool HttpAnswerRules::EncodingAsked(QByteArrayView contentEncoding, QByteArrayView acceptEncoding)
{
    const QByteArray encoding = contentEncoding.trimmed().toByteArray().toLower();
    if (encoding.isEmpty() || encoding == "identity")
        return true;
    const QList<QByteArray> codings = acceptEncoding.toByteArray().toLower().split(',');
    return std::any_of(codings.begin(), codings.end(), [&encoding](const QByteArray &coding) {
        return coding.split(';').constFirst().trimmed() == encoding;
    });
}

QString HttpAnswerRules::UnaskedEncodingMessage(QByteArrayView contentEncoding)
{
    return translated("The answer came encoded as \"%1\", which was not asked for")
        .arg(QString::fromLatin1(contentEncoding));
}

QString HttpAnswerRules::TooLargeMessage(qint64 maxBodyBytes)
{
    return translated("The answer is larger than %1").arg(sizeOf(maxBodyBytes));
}

QString HttpAnswerRules::HeadTooLargeMessage()
{
    return translated("The head and trailers of the answer are larger than %1")
        .arg(sizeOf(MaxHeadBytes));
}

QString HttpAnswerRules::LineTooLongMessage()
{
    return translated("A line of the answer is longer than %1").arg(sizeOf(MaxLineBytes));
}

QString HttpAnswerRules::WriteFailedMessage()
{
    return translated("The body could not be written");
}

QString HttpAnswerRules::ClosedMessage()
{
    return QCoreApplication::translate("HTTPSocket", "The request was closed");
}
