#include "platform/cothread.h"

#include <coroutine>

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include "platform/unhandledfailure.h"

namespace {

// Every thread runs on the GUI thread, so these need no lock.
int runningThreads = 0;
bool ending = false;
QEventLoop *endLoop = nullptr; // while EndAll waits

// Resumes the awaiting coroutine from a queued call, behind every event already posted.
struct NextTurn
{
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter) const
    {
        QMetaObject::invokeMethod(
            qApp, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
    }
    void await_resume() const noexcept { }
};

} // namespace

CoThread::CoThread(QObject *parent)
    : QObject(parent)
{ }

CoThread::~CoThread()
{
    if (myRunning)
        qWarning("CoThread destroyed while its body still runs");
}

void CoThread::Start()
{
    if (myRunning)
        return;
    myRunning = true;
    ++runningThreads;
    execute();
}

bool CoThread::Ending()
{
    return ending;
}

bool CoThread::EndAll(std::chrono::milliseconds limit)
{
    ending = true;
    if (runningThreads > 0) {
        QEventLoop loop;
        endLoop = &loop;
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
        endLoop = nullptr;
    }
    ending = false;
    return runningThreads == 0;
}

QCoro::Task<> CoThread::execute()
{
    try {
        co_await Run();
    } catch (...) {
        UnhandledException(std::current_exception());
    }
    myRunning = false;
    --runningThreads;
    Q_EMIT Finished();
    // The owner may have deleted this thread on Finished.
    if (runningThreads == 0 && endLoop)
        endLoop->quit();
}

void CoThread::UnhandledException(std::exception_ptr exception)
{
    UnhandledFailure::Report(exception);
}

QCoro::Task<> yieldNow()
{
    co_await NextTurn {};
}

QCoro::Task<> sleepFor(std::chrono::milliseconds duration)
{
    QTimer timer;
    timer.setSingleShot(true);
    // A coarse timer may fire a few per cent early; a sleep lasts at least its time.
    timer.setTimerType(Qt::PreciseTimer);
    timer.start(duration);
    co_await timer;
}
