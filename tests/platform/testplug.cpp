// A small plug-in for the host's tests: the class Echo, whose objects count their calls.
// Built a second time with TESTPLUG_BROKEN, it registers one signature twice.
#include <cctype>
#include <cstddef>
#include <cstdint>

#include "platform/pluginapi.h"

namespace {

const HarrowinPluginApi *theApi = nullptr;

struct EchoData
{
    std::int32_t calls;
};

EchoData &dataOf(void *self)
{
    return *static_cast<EchoData *>(self);
}

// A new string: the text in capitals, in the argument's encoding.
HarrowinString *Shout(void *self, const HarrowinString *text)
{
    ++dataOf(self).calls;
    const std::size_t length = theApi->stringLength(text);
    HarrowinString *result
        = theApi->stringCreate(theApi->stringBytes(text), length, theApi->stringEncoding(text));
    unsigned char *bytes = theApi->stringWritableBytes(result);
    for (std::size_t i = 0; i < length; ++i)
        bytes[i] = static_cast<unsigned char>(std::toupper(bytes[i]));
    return result;
}

// The argument itself, with a reference for the caller.
HarrowinString *Same(void *self, const HarrowinString *text)
{
    ++dataOf(self).calls;
    return theApi->stringRetain(text);
}

std::int32_t Calls(void *self)
{
    return dataOf(self).calls;
}

template <typename Function>
int add(HarrowinRegistrar *registrar, const char *signature, Function function)
{
    return theApi->registerMethod(registrar, signature, reinterpret_cast<HarrowinMethod>(function));
}

} // namespace

int HarrowinPluginMain(const HarrowinPluginApi *api, HarrowinRegistrar *registrar)
{
    theApi = api;
    int status = api->registerClass(registrar, "Echo", sizeof(EchoData));
    status |= add(registrar, "Echo.Shout(text as string) as string", Shout);
    status |= add(registrar, "Echo.Same(text as string) as string", Same);
    status |= add(registrar, "Echo.Calls as integer", Calls);
#ifdef TESTPLUG_BROKEN
    status |= add(registrar, "Echo.Same(text as string) as string", Same);
#endif
    return status;
}
