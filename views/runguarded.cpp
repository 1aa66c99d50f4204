#include "views/runguarded.h"

#include <QtGlobal>

#include "platform/cothread.h"

void HandOnUnhandledException(std::exception_ptr exception)
{
    // Start-up installs the application's handler with the threads' one; reading it back
    // means taking it out and putting it back at once.
    CoThread::ExceptionHandler handler = CoThread::SetExceptionHandler({});
    CoThread::SetExceptionHandler(handler);
    if (!handler) {
        qCritical("A control's event failed and no application object takes the failure");
        std::terminate();
    }
    handler(exception);
}
