#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include <QTimer>

#include <qcoro/qcorotask.h>

#include "platform/cothread.h"

namespace testsupport {

// How long a test waits for what has to come before it takes itself for hung: ten times and
// more what the slowest sanitizer takes on a busy machine for the longest such wait, so that
// only a hang trips it.
inline constexpr int hangGuardMs = 300 * 1000;
inline constexpr std::chrono::milliseconds hangGuard { hangGuardMs };

// The upper limit in milliseconds of what has to end at once, or at a time-out of a second
// or two, where only the time can show that it did: ten times and more what the slowest
// sanitizer takes for it on a busy machine.
inline constexpr qint64 promptLimitMs = 60 * 1000;

// Runs the event loop until the task has finished and gives its result (or rethrows its
// exception). A task that hangs would leave a coroutine pointing into the test's frame,
// so the watchdog ends the process instead of returning: the test fails at once rather
// than stalling the suite.
template <typename T> T runTask(QCoro::Task<T> task, std::chrono::milliseconds watchdog = hangGuard)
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
inline void runUntil(std::function<bool()> done, std::chrono::milliseconds watchdog = hangGuard)
{
    runTask(waitUntil(std::move(done)), watchdog);
}

} // namespace testsupport
