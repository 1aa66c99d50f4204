#include "foundation/makerserver.h"

#include <QtGlobal>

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

} // namespace

QUrl MakerServer::Address()
{
    QUrl address(qEnvironmentVariable("HARROWIN_SERVER"), QUrl::StrictMode);
    if (!isServerAddress(address))
        address = QUrl(builtInAddress);
    QString path = address.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    address.setPath(path);
    return address;
}

QUrl MakerServer::Link(const QString &path)
{
    QUrl link = Address();
    link.setPath(link.path() + path);
    return link;
}
