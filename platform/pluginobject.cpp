#include "platform/pluginobject.h"

#include <algorithm>
#include <cstring>

PluginObject::PluginObject(const PluginClass &pluginClass)
{
    // Whole units of the strictest alignment, so the plug-in may keep any type there.
    constexpr std::size_t unit = sizeof(std::max_align_t);
    const std::size_t size = pluginClass.instanceSize;
    const std::size_t units = std::max<std::size_t>(1, size / unit + (size % unit != 0));
    myStorage = std::make_unique_for_overwrite<std::max_align_t[]>(units);
    // Value-initialising the units would leave their padding undefined; the plug-in sees bytes.
    std::memset(myStorage.get(), 0, units * unit);
}
