#include "platform/kitcalls.h"

void CrashUglyTolva()
{
    // The kit is not shipped on this platform; the call is kept so that callers stay as
    // they are, and it deliberately does nothing.
}
