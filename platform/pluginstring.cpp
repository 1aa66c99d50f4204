#include "platform/pluginstring.h"

#include <atomic>
#include <limits>
#include <new>
#include <utility>

// Holding a QByteArray lets the program hand its bytes to a plug-in without a copy.
struct HarrowinString
{
    mutable std::atomic<int> references { 1 };
    std::uint32_t encoding = HARROWIN_ENCODING_NONE;
    QByteArray bytes;
};

namespace pluginstring {

// No exception may leave these functions: their callers are plug-ins written in C.
HarrowinString *create(const void *bytes, std::size_t length, std::uint32_t encoding) noexcept
{
    if ((bytes == nullptr && length != 0)
        || length > std::size_t(std::numeric_limits<qsizetype>::max()))
        return nullptr;
    try {
        auto *string = new HarrowinString;
        string->encoding = encoding;
        // A plug-in may pass no bytes for an empty string, which is still a string: empty,
        // never null (null is SQL NULL to the database).
        string->bytes = length == 0
            ? QByteArray("", 0)
            : QByteArray(static_cast<const char *>(bytes), qsizetype(length));
        return string;
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

HarrowinString *retain(const HarrowinString *string) noexcept
{
    if (string != nullptr)
        string->references.fetch_add(1, std::memory_order_relaxed);
    return const_cast<HarrowinString *>(string);
}

void release(const HarrowinString *string) noexcept
{
    if (string != nullptr && string->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete string;
}

const unsigned char *bytes(const HarrowinString *string) noexcept
{
    return string == nullptr ? nullptr
                             : reinterpret_cast<const unsigned char *>(string->bytes.constData());
}

unsigned char *writableBytes(HarrowinString *string) noexcept
{
    if (string == nullptr || string->references.load(std::memory_order_acquire) != 1)
        return nullptr;
    try {
        return reinterpret_cast<unsigned char *>(string->bytes.data());
    } catch (const std::bad_alloc &) {
        return nullptr; // the bytes were shared with the program and could not be copied
    }
}

std::size_t length(const HarrowinString *string) noexcept
{
    return string == nullptr ? 0 : std::size_t(string->bytes.size());
}

std::uint32_t encoding(const HarrowinString *string) noexcept
{
    return string == nullptr ? HARROWIN_ENCODING_NONE : string->encoding;
}

} // namespace pluginstring

PluginString::PluginString(const QByteArray &bytes, std::uint32_t encoding)
    : myString(new HarrowinString)
{
    myString->encoding = encoding;
    myString->bytes = bytes;
}

PluginString::PluginString(PluginString &&other) noexcept
    : myString(std::exchange(other.myString, nullptr))
{ }

PluginString &PluginString::operator=(PluginString &&other) noexcept
{
    std::swap(myString, other.myString);
    return *this;
}

PluginString::~PluginString()
{
    pluginstring::release(myString);
}

PluginString PluginString::adopt(HarrowinString *string)
{
    PluginString handle;
    handle.myString = string;
    return handle;
}

QByteArray PluginString::bytes() const
{
    return myString == nullptr ? QByteArray() : myString->bytes;
}

std::uint32_t PluginString::encoding() const
{
    return pluginstring::encoding(myString);
}
