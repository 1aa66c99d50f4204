#include "platform/typedlink.h"

#include <QRegularExpression>

QUrl TypedLink::ToUrl(const QString &text)
{
    // Qt's tolerant parsing would take one stray "%" as a sign that none of them is an
    // escape and encode every "%" again, so the stray ones are settled first.
    static const QRegularExpression strayPercent(QStringLiteral("%(?![0-9A-Fa-f]{2})"));
    QString encoded = text;
    encoded.replace(strayPercent, QStringLiteral("%25"));
    return QUrl(encoded, QUrl::TolerantMode);
}
