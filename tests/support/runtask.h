#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <QTimer>

#include <qcoro/qcorotask.h>

namespace testsupport {

// Runs the event loop until the task has finished and gives its result (or rethrows its
// exception). A task that hangs would leave a coroutine pointing into the test's frame,
// so the watchdog ends the process instead of returning: the test fails at once rather
// than stalling the suite.
template<typename T>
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

} // namespace testsupport
