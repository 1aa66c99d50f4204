#pragma once

#include <coroutine>
#include <deque>

#include <qcoro/qcorotask.h>

// A counting semaphore for cooperative threads. Waiters are served first in, first out:
// a released unit goes to the longest waiter before anyone who asks later.
class Semaphore final
{
public:
    explicit Semaphore(int count = 1) : myCount(count) { }
    Semaphore(const Semaphore &) = delete;
    Semaphore &operator=(const Semaphore &) = delete;

    // Takes a unit, waiting while none is free.
    QCoro::Task<> Signal();
    // Takes a unit only when one is free and nobody waits; never waits.
    bool TrySignal();
    // Gives a unit back, handing it to the first waiter when there is one. The waiter
    // resumes on the next turn of the event loop, not inside Release.
    void Release();

    int Count() const { return myCount; }
    int Waiting() const { return static_cast<int>(myWaiters.size()); }

private:
    struct Waiter;

    int myCount;
    std::deque<std::coroutine_handle<>> myWaiters;
};
