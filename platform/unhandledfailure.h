#pragma once

#include <exception>
#include <functional>
#include <utility>

// The one rule for a failure that nothing handled where it happened: an exception out of a
// slot, an event handler, a menu command or a cooperative thread's body. No exception may
// cross Qt's event dispatch, so every place where Qt calls into the program catches it and
// reports it here, and the report goes at once, while the place that failed is still on the
// stack, to the handler that the application installed (which tells the person and ends the
// program). Without a handler the failure is logged and the program ends.
namespace UnhandledFailure {

using Handler = std::function<void(std::exception_ptr)>;

// Installs the application's handler and gives back the one it replaces.
Handler Install(Handler handler);
void Report(std::exception_ptr failure);

} // namespace UnhandledFailure

// Runs a slot's or an event handler's body and reports what escapes it.
template <typename Body> void RunGuarded(Body &&body)
{
    try {
        std::forward<Body>(body)();
    } catch (...) {
        UnhandledFailure::Report(std::current_exception());
    }
}

// The same for a body whose failures go to its own handler first: handleFirst takes the
// exception and returns true when it dealt with it; what it leaves is reported.
template <typename Body, typename HandleFirst>
void RunGuarded(Body &&body, HandleFirst &&handleFirst)
{
    try {
        std::forward<Body>(body)();
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        bool handled = false;
        try {
            handled = handleFirst(failure);
        } catch (...) {
            UnhandledFailure::Report(std::current_exception());
            return;
        }
        if (!handled)
            UnhandledFailure::Report(failure);
    }
}
