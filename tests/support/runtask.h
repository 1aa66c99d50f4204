#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include <QTimer>

#include <qcoro/qcorotask.h>

#include "platform/cothread.h"

namespace testsupport {

// Runs the event loop until the task has finished and gives its result (or rethrows its
// exception). A task that hangs would leave a coroutine pointing into the test's frame,
// so the watchdog ends the process instead of returning: the test fails at once rather
// than stalling the suite.
template <typename T>
T runTask(QCoro::Task<T> task, std::chrono::milliseconds watchdog = std::chrono::seconds(30))
{
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [] {
        std::fputs("watchdog: the task did not finish in time\n", stderr);
        std::abort();
    });
    timer.start(watchdog);
    return QCoro::waitFor(std::move(task));
}

// Resumes once the condition holds, looking again every few milliseconds.
inline QCoro::Task<> waitUntil(std::function<bool()> done)
{
    while (!done())
        co_await sleepFor(std::chrono::milliseconds(2));
}

// Runs the event loop until the condition holds, under the watchdog of runTask.
inline void runUntil(
    std::function<bool()> done, std::chrono::milliseconds watchdog = std::chrono::seconds(20))
{
    runTask(waitUntil(std::move(done)), watchdog);
}

} // namespace testsupport
