#include "platform/base64.h"

QByteArray EncodeBase64(const QByteArray &bytes, int lineLength)
{
    const QByteArray encoded = bytes.toBase64();
    if (lineLength <= 0 || encoded.size() <= lineLength)
        return encoded;
    QByteArray lines;
    lines.reserve(encoded.size() + 2 * (encoded.size() / lineLength + 1));
    for (qsizetype at = 0; at < encoded.size(); at += lineLength) {
        if (at > 0)
            lines.append("\r\n");
        lines.append(encoded.mid(at, lineLength));
    }
    return lines;
}

std::optional<QByteArray> DecodeBase64(const QByteArray &text)
{
    QByteArray compact;
    compact.reserve(text.size());
    for (const char c : text) {
        if (c != '\r' && c != '\n' && c != '\t')
            compact.append(c);
    }
    auto result = QByteArray::fromBase64Encoding(compact, QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return *result;
}
