#pragma once

#include <optional>

#include <QByteArray>
#include <QHash>
#include <QString>

#include "platform/pluginapi.h"
#include "platform/pluginobject.h"

// Loads plug-in libraries and keeps what they registered: their classes by name and their
// methods by exact signature text. A library is never unloaded, so a method found here
// stays callable for the life of the process, even after the host is gone.
class PluginHost final
{
public:
    PluginHost();
    ~PluginHost();
    Q_DISABLE_COPY_MOVE(PluginHost)

    // Loads the library and runs its entry point. Throws PluginException when the library
    // does not load, has no entry point, fails to start or makes a registration that is not
    // allowed; nothing that it registered is kept then.
    void load(const QString &fileName);

    // The method registered under exactly this text; nullptr when there is none.
    HarrowinMethod method(const QByteArray &signature) const;
    std::optional<PluginClass> pluginClass(const QByteArray &name) const;

private:
    QHash<QByteArray, std::size_t> myClasses;
    QHash<QByteArray, HarrowinMethod> myMethods;
};
