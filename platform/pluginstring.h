#pragma once

#include <cstddef>
#include <cstdint>

#include <QByteArray>

#include "platform/pluginapi.h"

// The program's end of the plug-in strings: the functions that the plug-in interface hands
// out, and a handle that owns one reference.
namespace pluginstring {
HarrowinString *create(const void *bytes, std::size_t length, std::uint32_t encoding) noexcept;
HarrowinString *retain(const HarrowinString *string) noexcept;
void release(const HarrowinString *string) noexcept;
const unsigned char *bytes(const HarrowinString *string) noexcept;
unsigned char *writableBytes(HarrowinString *string) noexcept;
std::size_t length(const HarrowinString *string) noexcept;
std::uint32_t encoding(const HarrowinString *string) noexcept;
} // namespace pluginstring

// One reference to a plug-in string, released with the handle.
class PluginString final
{
public:
    PluginString() = default;
    // A new string that shares the bytes instead of copying them.
    explicit PluginString(const QByteArray &bytes, std::uint32_t encoding = HARROWIN_ENCODING_NONE);
    PluginString(PluginString &&other) noexcept;
    PluginString &operator=(PluginString &&other) noexcept;
    ~PluginString();

    // Takes over the reference that a plug-in method returned.
    static PluginString adopt(HarrowinString *string);

    HarrowinString *get() const { return myString; }
    bool isNull() const { return myString == nullptr; }
    // Empty for a null handle.
    QByteArray bytes() const;
    std::uint32_t encoding() const;

private:
    HarrowinString *myString = nullptr;
};
