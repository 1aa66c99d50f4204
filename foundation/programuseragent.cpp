#include "foundation/programuseragent.h"

#include <QString>
#include <QUrl>

#include "foundation/appversion.h"
#include "foundation/makerserver.h"

// A refused server setting leaves the information page out rather than naming another.
QByteArray ProgramUserAgent()
{
    const QUrl page = MakerServer::Link(QStringLiteral("/harrowin/bot.html"));
    const QString information
        = page.isEmpty() ? QString() : QStringLiteral("; +") + page.toString();
    return QStringLiteral("Mozilla/5.0 (compatible; Harrowin/%1%2)")
        .arg(AppVersion::ShortVersion(), information)
        .toUtf8();
}
