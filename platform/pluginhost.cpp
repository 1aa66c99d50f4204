#include "platform/pluginhost.h"

#include <new>

#include <QLibrary>

#include "platform/exceptions.h"
#include "platform/pluginstring.h"

// What one plug-in registers while its entry point runs, kept apart until the entry point
// has succeeded, so that a plug-in that fails leaves nothing behind.
struct HarrowinRegistrar
{
    const PluginHost &host;
    QHash<QByteArray, std::size_t> classes;
    QHash<QByteArray, HarrowinMethod> methods;
    QString error; // the first refusal; every later registration is refused as well

    bool refuse(const QString &reason)
    {
        if (error.isEmpty())
            error = reason;
        return false;
    }

    bool addClass(const QByteArray &name, std::size_t instanceSize)
    {
        if (name.isEmpty())
            return refuse(QStringLiteral("a class without a name"));
        if (classes.contains(name) || host.pluginClass(name))
            return refuse(QStringLiteral("the class \"%1\" twice").arg(QString::fromUtf8(name)));
        classes.insert(name, instanceSize);
        return true;
    }

    bool addMethod(const QByteArray &signature, HarrowinMethod method)
    {
        const QString text = QString::fromUtf8(signature);
        if (method == nullptr)
            return refuse(QStringLiteral("\"%1\" without a function").arg(text));
        const qsizetype dot = signature.indexOf('.');
        if (dot <= 0 || !classes.contains(signature.left(dot)))
            return refuse(QStringLiteral("\"%1\" for a class that it did not register").arg(text));
        if (methods.contains(signature) || host.method(signature) != nullptr)
            return refuse(QStringLiteral("\"%1\" twice").arg(text));
        methods.insert(signature, method);
        return true;
    }
};

namespace {

// The registrar's functions are called from C: no exception may leave them.
template <typename Registration>
int guarded(HarrowinRegistrar *registrar, Registration registration)
{
    if (!registrar->error.isEmpty())
        return 1;
    try {
        return registration() ? 0 : 1;
    } catch (const std::bad_alloc &) {
        registrar->error = QStringLiteral("nothing more: memory ran out");
        return 1;
    }
}

int registerClass(HarrowinRegistrar *registrar, const char *name, size_t instanceSize)
{
    return guarded(registrar, [&] { return registrar->addClass(QByteArray(name), instanceSize); });
}

int registerMethod(HarrowinRegistrar *registrar, const char *signature, HarrowinMethod method)
{
    return guarded(registrar, [&] { return registrar->addMethod(QByteArray(signature), method); });
}

const HarrowinPluginApi theApi = {
    HARROWIN_PLUGIN_API_VERSION,
    registerClass,
    registerMethod,
    pluginstring::create,
    pluginstring::retain,
    pluginstring::release,
    pluginstring::bytes,
    pluginstring::writableBytes,
    pluginstring::length,
    pluginstring::encoding,
};

} // namespace

PluginHost::PluginHost() = default;

PluginHost::~PluginHost() = default;

void PluginHost::load(const QString &fileName)
{
    // The library stays loaded whatever happens: its code may still be running elsewhere.
    QLibrary library(fileName);
    if (!library.load())
        throw PluginException(QStringLiteral("The plug-in library %1 could not be loaded: %2")
                                  .arg(fileName, library.errorString()));
    const auto entry
        = reinterpret_cast<HarrowinPluginEntry>(library.resolve(HARROWIN_PLUGIN_ENTRY_NAME));
    if (entry == nullptr)
        throw PluginException(QStringLiteral("The plug-in library %1 has no entry point %2.")
                                  .arg(library.fileName(), HARROWIN_PLUGIN_ENTRY_NAME));
    HarrowinRegistrar registrar { *this, {}, {}, {} };
    const int status = entry(&theApi, &registrar);
    if (!registrar.error.isEmpty())
        throw PluginException(QStringLiteral("The plug-in library %1 registered %2.")
                                  .arg(library.fileName(), registrar.error));
    if (status != 0)
        throw PluginException(QStringLiteral("The plug-in library %1 failed to start (%2).")
                                  .arg(library.fileName())
                                  .arg(status));
    myClasses.insert(registrar.classes);
    myMethods.insert(registrar.methods);
}

HarrowinMethod PluginHost::method(const QByteArray &signature) const
{
    return myMethods.value(signature, nullptr);
}

std::optional<PluginClass> PluginHost::pluginClass(const QByteArray &name) const
{
    const auto found = myClasses.constFind(name);
    if (found == myClasses.constEnd())
        return std::nullopt;
    return PluginClass { name, found.value() };
}
