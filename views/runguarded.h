#pragma once

#include <exception>
#include <utility>

// Qt calls the controls' slots and event handlers from its event dispatch, which no
// exception may cross. Each runs its body through RunGuarded, which hands an escaping
// exception to the application's unhandled-exception path.
void HandOnUnhandledException(std::exception_ptr exception);

template <typename Body> void RunGuarded(Body &&body)
{
    try {
        std::forward<Body>(body)();
    } catch (...) {
        HandOnUnhandledException(std::current_exception());
    }
}
