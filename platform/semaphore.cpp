#include "platform/semaphore.h"

#include <QCoreApplication>

struct Semaphore::Waiter
{
    Semaphore &semaphore;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) { semaphore.myWaiters.push_back(handle); }
    void await_resume() const noexcept { }
};

QCoro::Task<> Semaphore::Signal()
{
    if (TrySignal())
        co_return;
    // The unit that Release hands over is passed straight to this waiter, so the count
    // is not touched on wake-up.
    co_await Waiter { *this };
}

bool Semaphore::TrySignal()
{
    if (myCount <= 0 || !myWaiters.empty())
        return false;
    --myCount;
    return true;
}

void Semaphore::Release()
{
    if (myWaiters.empty()) {
        ++myCount;
        return;
    }
    const std::coroutine_handle<> next = myWaiters.front();
    myWaiters.pop_front();
    QMetaObject::invokeMethod(qApp, [next] { next.resume(); }, Qt::QueuedConnection);
}
