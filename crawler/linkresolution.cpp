#include "crawler/linkresolution.h"

#include <QStringList>

#include "foundation/qvtools.h"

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
        result = QStringLiteral("http://") + GetHostFromURL(base) + link;
    else
        result = base + link;
    // One pass each, left to right, without searching the replaced text again.
    result.replace(QStringLiteral("/./"), slash);
    result.replace(QStringLiteral("///"), QStringLiteral("//"));
    return result;
}

QString GetHostFromURL(const QString &link)
{
    const QString text = link + slash;
    // Everything up to and including "://"; without one, the first two characters.
    const qsizetype position = text.indexOf(schemeMark) + 1;
    const QString rest = QVTools::RightBut(text, static_cast<std::int32_t>(position + 2));
    return rest.section(slash, 0, 0);
}

QString GetDomainFromURL(const QString &link)
{
    const QStringList labels = GetHostFromURL(link).split(QLatin1Char('.'));
    if (labels.size() < 2)
        return QString();
    return labels.at(labels.size() - 2) + QLatin1Char('.') + labels.last();
}

} // namespace LinkResolution
