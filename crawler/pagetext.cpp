#include "crawler/pagetext.h"

#include <optional>

#include <QByteArray>
#include <QRegularExpression>
#include <QStringDecoder>

namespace PageText {
namespace {

constexpr qsizetype metaScanBytes = 1024;

// The charset parameter of a Content-Type value, quoted or not.
QString charsetOfType(const QString &contentType)
{
    static const QRegularExpression charset(
        QStringLiteral("(?:^|;)\\s*charset\\s*=\\s*\"?([^\";\\s]+)"),
        QRegularExpression::CaseInsensitiveOption);
    return charset.match(contentType).captured(1);
}

// Both <meta charset="..."> and <meta http-equiv="Content-Type" content="...; charset=...">.
QString charsetOfMeta(const QByteArray &body)
{
    static const QRegularExpression charset(
        QStringLiteral("<meta[^>]*charset\\s*=\\s*[\"']?\\s*([A-Za-z0-9._:\\-]+)"),
        QRegularExpression::CaseInsensitiveOption);
    return charset.match(QString::fromLatin1(body.left(metaScanBytes))).captured(1);
}

std::optional<QString> decodedAs(const QByteArray &body, const QString &charset)
{
    if (charset.isEmpty())
        return std::nullopt;
    QStringDecoder decoder(charset.toLatin1().constData());
    if (!decoder.isValid())
        return std::nullopt;
    return QString(decoder.decode(body));
}

} // namespace

QString Decode(const QByteArray &body, const QString &contentType)
{
    if (const auto marked = QStringConverter::encodingForData(body)) {
        QStringDecoder decoder(*marked);
        return decoder.decode(body);
    }
    for (const QString &charset : { charsetOfType(contentType), charsetOfMeta(body) }) {
        if (const auto text = decodedAs(body, charset))
            return *text;
    }
    // Stateless: a last byte that only begins a character is not UTF-8 either.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8.decode(body);
    return utf8.hasError() ? QString::fromLatin1(body) : text;
}

} // namespace PageText
