#pragma once

#include <QByteArray>
#include <QString>

// The link store's built-in values. Each has its default and can be replaced through the
// environment, which is how tests and the benchmark point the store elsewhere.
class LinkStoreSettings final
{
public:
    // The password that keys the field cipher: HARROWIN_LINKSTORE_PASSWORD, or
    // "copperGate". A database written under one password reads back only under it.
    static QByteArray Password();
    // The folder of the link database: HARROWIN_DATABASE_FOLDER, or the program's folder.
    static QString DatabaseFolder();
};
