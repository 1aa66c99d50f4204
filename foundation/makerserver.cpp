#include "foundation/makerserver.h"

#include <QtDebug>

namespace {

// The maker keeps no public server for this program yet; a reserved name keeps the program
// from ever calling a stranger's host until the setting names the real one.
const QString builtInAddress = QStringLiteral("http://www.quorvel.example");

bool isServerAddress(const QUrl &url)
{
    const QString scheme = url.scheme();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// The address that the setting names, or the built-in one when it is unset; empty when the
// setting names no server.
QUrl configured()
{
    const QString setting = qEnvironmentVariable("HARROWIN_SERVER");
    const QUrl address(setting.isEmpty() ? builtInAddress : setting, QUrl::StrictMode);
    return isServerAddress(address) ? address : QUrl();
}

} // namespace

QUrl MakerServer::Address()
{
    QUrl address = configured();
    if (address.isEmpty()) {
        // Once is enough for the log; every use tells its own caller.
        static bool told = false;
        if (!told)
            qWarning("%s", qPrintable(SettingError()));
        told = true;
        return QUrl();
    }
    QString path = address.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    address.setPath(path);
    return address;
}

QUrl MakerServer::Link(const QString &path)
{
    QUrl link = Address();
    if (!link.isEmpty())
        link.setPath(link.path() + path);
    return link;
}

QString MakerServer::SettingError()
{
    if (!configured().isEmpty())
        return QString();
    return QStringLiteral("HARROWIN_SERVER is no http or https link: \"%1\"")
        .arg(qEnvironmentVariable("HARROWIN_SERVER"));
}
