#include "download/downloadsettings.h"

#include <QByteArray>
#include <QtDebug>

qint64 DownloadSettings::MaxFileBytes()
{
    const QByteArray setting = qgetenv("HARROWIN_MAX_DOWNLOAD_BYTES").trimmed();
    if (setting.isEmpty())
        return DefaultMaxFileBytes;
    bool number = false;
    const qint64 bytes = setting.toLongLong(&number);
    if (number && bytes > 0)
        return bytes;
    // Once is enough: every file of a run would say the same.
    static bool told = false;
    if (!told) {
        qWarning("HARROWIN_MAX_DOWNLOAD_BYTES=\"%s\" is not a number of bytes above 0; downloads "
                 "are bounded at %lld bytes",
            setting.constData(), static_cast<long long>(DefaultMaxFileBytes));
        told = true;
    }
    return DefaultMaxFileBytes;
}
