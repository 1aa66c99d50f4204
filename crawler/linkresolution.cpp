#include "crawler/linkresolution.h"

#include <algorithm>

#include <QList>
#include <QRegularExpression>
#include <QStringList>
#include <QStringView>
#include <QUrl>

namespace LinkResolution {
namespace {

const QString schemeMark = QStringLiteral("://");
const QString slash = QStringLiteral("/");

// A found link that names a scheme, or any of these, is taken as it stands. Scheme names
// are case-insensitive, so "MAILTO:" counts like "mailto:".
bool namesAScheme(const QString &link)
{
    for (const char *mark : { "://", "aim:", "mailto:", "javascript:" }) {
        if (link.contains(QLatin1String(mark), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// The authority of a link that begins with a scheme and "://": it runs to the first "/", "?"
// or "#". Matched at the start only, so a "://" inside a query is never taken for one.
QRegularExpressionMatch authorityOf(const QString &link)
{
    static const QRegularExpression authority(
        QStringLiteral("^[A-Za-z][A-Za-z0-9+.\\-]*://([^/?#]*)"));
    return authority.match(link);
}

// 1 for a "." segment, 2 for a ".." segment, otherwise 0. Browsers take "%2e" for a dot here,
// and servers do as well, so a site could otherwise lengthen its links without end.
int dotsOf(QStringView segment)
{
    if (segment.isEmpty() || segment.size() > 6)
        return 0;
    QString text = segment.toString().toLower();
    text.replace(QLatin1String("%2e"), QLatin1String("."));
    return text == QLatin1String(".") ? 1 : text == QLatin1String("..") ? 2 : 0;
}

// The segments after the path's leading "/" with the dot segments resolved. A dot segment
// at the end leaves the path ending in "/"; ".." never climbs above the root.
QList<QStringView> resolvedSegments(const QList<QStringView> &segments)
{
    QList<QStringView> kept;
    for (qsizetype i = 1; i < segments.size(); ++i) {
        const bool last = i == segments.size() - 1;
        const int dots = dotsOf(segments.at(i));
        if (dots == 2 && !kept.isEmpty())
            kept.removeLast();
        if (dots == 0)
            kept.append(segments.at(i));
        else if (last)
            kept.append(QStringView());
    }
    return kept;
}

} // namespace

QString GetBaseLink(const QString &page)
{
    const QString link = page.section(QLatin1Char('?'), 0, 0);
    if (link.endsWith(slash))
        return link;
    const qsizetype scheme = link.indexOf(schemeMark);
    if (scheme >= 0 && link.indexOf(slash, scheme + schemeMark.size()) < 0)
        return link + slash;
    // The last part is taken to be a file name; a text without any "/" gives "/".
    const qsizetype last = link.lastIndexOf(slash);
    return last < 0 ? slash : link.left(last + 1);
}

QString GetCombinedLink(const QString &page, const QString &link)
{
    const QString base = GetBaseLink(page);
    QString result;
    if (namesAScheme(link))
        result = link;
    else if (link.startsWith(slash))
        // The page's host as written, so that links to one file from one page agree.
        result = QStringLiteral("http://") + authorityOf(base).captured(1) + link;
    else
        result = base + link;
    // One pass each, left to right, without searching the replaced text again.
    result.replace(QStringLiteral("/./"), slash);
    result.replace(QStringLiteral("///"), QStringLiteral("//"));
    return WithoutDotSegments(result);
}

QString WithoutDotSegments(const QString &link)
{
    // Every dot segment follows a "/"; most links have none, and are answered at once.
    if (!link.contains(QLatin1String("/."))
        && !link.contains(QLatin1String("/%2e"), Qt::CaseInsensitive))
        return link;
    const QRegularExpressionMatch authority = authorityOf(link);
    if (!authority.hasMatch())
        return link;
    static const QRegularExpression queryOrFragment(QStringLiteral("[?#]"));
    const qsizetype start = authority.capturedEnd(1);
    const qsizetype found = link.indexOf(queryOrFragment, start);
    const qsizetype end = found < 0 ? link.size() : found;
    const QList<QStringView> segments = QStringView(link).mid(start, end - start).split(u'/');
    if (std::none_of(segments.cbegin(), segments.cend(), dotsOf))
        return link;
    QString result = link.left(start);
    for (const QStringView segment : resolvedSegments(segments)) {
        result += slash;
        result += segment;
    }
    result += QStringView(link).mid(end);
    return result;
}

QString GetHostFromURL(const QString &link)
{
    return QUrl(link).authority();
}

QString GetDomainFromURL(const QString &link)
{
    const QUrl url(link);
    const QStringList labels = url.host().split(QLatin1Char('.'));
    if (labels.size() < 2)
        return QString();
    QString domain = labels.at(labels.size() - 2) + QLatin1Char('.') + labels.last();
    if (url.port() != -1)
        domain += QLatin1Char(':') + QString::number(url.port());
    return domain;
}

} // namespace LinkResolution
