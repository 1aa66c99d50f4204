#include "linkstore/encrypttolva.h"

#include <optional>

#include <QCoreApplication>
#include <QDir>
#include <QStringList>

#include "cipherplug/encrypttolvaabi.h"
#include "platform/exceptions.h"
#include "platform/pluginhost.h"
#include "platform/pluginstring.h"

namespace {

// The process's table of the class and its entries, filled once by loadPlugin.
struct Entries
{
    std::optional<PluginClass> pluginClass;
    EncryptTolvaInit init = nullptr;
    EncryptTolvaCode encode = nullptr;
    EncryptTolvaCode decode = nullptr;
    EncryptTolvaKey key = nullptr;
    EncryptTolvaClose close = nullptr;
};

Entries theEntries;

template <typename Function>
Function lookUp(const PluginHost &host, const char *signature, QStringList &missing)
{
    const HarrowinMethod method = host.method(signature);
    if (method == nullptr)
        missing << QString::fromLatin1(signature);
    return reinterpret_cast<Function>(method);
}

template <typename Function> Function entry(Function function, const char *signature)
{
    if (function == nullptr)
        throw PluginException(QStringLiteral("The plug-in method \"%1\" is not available.")
                                  .arg(QString::fromLatin1(signature)));
    return function;
}

const PluginClass &boundClass()
{
    if (!theEntries.pluginClass)
        throw PluginException(QStringLiteral("The plug-in class \"%1\" is not available.")
                                  .arg(QStringLiteral(ENCRYPT_TOLVA_CLASS)));
    return *theEntries.pluginClass;
}

// A string that a method returned; none means the plug-in failed to make it.
QByteArray take(HarrowinString *result, const char *signature)
{
    const PluginString string = PluginString::adopt(result);
    if (string.isNull())
        throw PluginException(QStringLiteral("The plug-in method \"%1\" returned no string.")
                                  .arg(QString::fromLatin1(signature)));
    return string.bytes();
}

} // namespace

void EncryptTolva::loadPlugin()
{
    loadPlugin(QCoreApplication::applicationDirPath());
}

void EncryptTolva::loadPlugin(const QString &folder)
{
    // The host may go: the library stays loaded and the table keeps what it found.
    PluginHost host;
    host.load(QDir(folder).absoluteFilePath(QStringLiteral("cipherplug")));
    QStringList missing;
    theEntries.pluginClass = host.pluginClass(ENCRYPT_TOLVA_CLASS);
    if (!theEntries.pluginClass)
        missing << QStringLiteral(ENCRYPT_TOLVA_CLASS);
    theEntries.init = lookUp<EncryptTolvaInit>(host, ENCRYPT_TOLVA_INIT, missing);
    theEntries.encode = lookUp<EncryptTolvaCode>(host, ENCRYPT_TOLVA_ENCODE, missing);
    theEntries.decode = lookUp<EncryptTolvaCode>(host, ENCRYPT_TOLVA_DECODE, missing);
    theEntries.key = lookUp<EncryptTolvaKey>(host, ENCRYPT_TOLVA_KEY, missing);
    theEntries.close = lookUp<EncryptTolvaClose>(host, ENCRYPT_TOLVA_CLOSE, missing);
    if (!missing.isEmpty())
        throw PluginException(QStringLiteral("The plug-in cipherplug lacks %1.")
                                  .arg(missing.join(QStringLiteral(", "))));
}

EncryptTolva::EncryptTolva()
    : myObject(boundClass())
{ }

void EncryptTolva::Init(const QByteArray &password)
{
    const PluginString argument(password);
    entry(theEntries.init, ENCRYPT_TOLVA_INIT)(myObject.data(), argument.get());
}

QByteArray EncryptTolva::Encode(const QByteArray &data) const
{
    const PluginString argument(data);
    return take(entry(theEntries.encode, ENCRYPT_TOLVA_ENCODE)(myObject.data(), argument.get()),
        ENCRYPT_TOLVA_ENCODE);
}

QByteArray EncryptTolva::Decode(const QByteArray &data) const
{
    const PluginString argument(data);
    return take(entry(theEntries.decode, ENCRYPT_TOLVA_DECODE)(myObject.data(), argument.get()),
        ENCRYPT_TOLVA_DECODE);
}

QByteArray EncryptTolva::Key() const
{
    return take(entry(theEntries.key, ENCRYPT_TOLVA_KEY)(myObject.data()), ENCRYPT_TOLVA_KEY);
}

void EncryptTolva::Close()
{
    entry(theEntries.close, ENCRYPT_TOLVA_CLOSE)(myObject.data());
}
