#include "linkstore/linkstoresettings.h"

#include <QCoreApplication>

QByteArray LinkStoreSettings::Password()
{
    const QByteArray password = qgetenv("HARROWIN_LINKSTORE_PASSWORD");
    return password.isEmpty() ? QByteArrayLiteral("copperGate") : password;
}

QString LinkStoreSettings::DatabaseFolder()
{
    const QString folder = qEnvironmentVariable("HARROWIN_DATABASE_FOLDER");
    return folder.isEmpty() ? QCoreApplication::applicationDirPath() : folder;
}
