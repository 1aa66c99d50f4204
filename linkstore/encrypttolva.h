#pragma once

#include <QByteArray>
#include <QString>

#include "platform/pluginobject.h"

// The cipher class of the plug-in cipherplug, as the program sees it: each method forwards
// to the plug-in's entry for its signature text. The entries are looked up once, at
// start-up, by loadPlugin; without them no object can be made, and a call whose entry was
// not found throws PluginException instead of going anywhere.
class EncryptTolva final
{
public:
    // Loads cipherplug from the program's folder, or from the folder given, and fills the
    // table of entries. Throws PluginException when the library does not load or one of
    // the class's signature texts does not resolve; the entries that were found stay.
    static void loadPlugin();
    static void loadPlugin(const QString &folder);

    // A new object with an all-zero key table. Throws PluginException when the plug-in's
    // class is not known.
    EncryptTolva();
    Q_DISABLE_COPY_MOVE(EncryptTolva)

    // Derives the key table from the password's bytes; an empty password changes nothing.
    void Init(const QByteArray &password);
    // Enciphers or deciphers the whole 8-byte blocks of a copy of the data; the last
    // (length mod 8) bytes stay as they are.
    QByteArray Encode(const QByteArray &data) const;
    QByteArray Decode(const QByteArray &data) const;
    // The 128 bytes of the key table.
    QByteArray Key() const;
    void Close();

private:
    PluginObject myObject;
};
