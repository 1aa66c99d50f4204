#include "platform/unhandledfailure.h"

#include <QtGlobal>

namespace UnhandledFailure {
namespace {

Handler &installed()
{
    static Handler handler;
    return handler;
}

} // namespace

Handler Install(Handler handler)
{
    return std::exchange(installed(), std::move(handler));
}

void Report(std::exception_ptr failure)
{
    if (!installed()) {
        qCritical("A failure that nothing handled, and no application object to take it");
        std::terminate();
    }
    // A copy: the handler may replace itself while it runs.
    const Handler handler = installed();
    handler(failure);
}

} // namespace UnhandledFailure
