#pragma once

#include <cstddef>
#include <memory>

#include <QByteArray>

// A class that a plug-in registered: its name and the size of each object's storage.
struct PluginClass
{
    QByteArray name;
    std::size_t instanceSize = 0;
};

// The storage of one object of a plug-in class, zero-filled as the plug-in expects of a new
// object, and released with it. Its methods get data() as their first argument.
class PluginObject final
{
public:
    explicit PluginObject(const PluginClass &pluginClass);

    void *data() const { return myStorage.get(); }

private:
    std::unique_ptr<std::max_align_t[]> myStorage;
};
