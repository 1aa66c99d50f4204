/*
 * Checks that coroutine threads take turns only where they await, and that a semaphore parks and
 * wakes them in order. A test hands a lambda to LambdaThread, calls Start, which runs the body up
 * to its first wait, and drives the rest through runTask while waitUntil polls a condition. Bodies
 * and test share plain locals without locks, so the tests wait for their threads to end before
 * those locals go.
 */
#include <functional>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QStringList>

#include "platform/cothread.h"
#include "platform/semaphore.h"
#include "platform/unhandledfailure.h"
#include "tests/support/runtask.h"

namespace {

// A thread whose body is given as a coroutine function.
class LambdaThread final : public CoThread
{
public:
    explicit LambdaThread(std::function<QCoro::Task<>()> body)
        : myBody(std::move(body))
    { }

protected:
    QCoro::Task<> Run() override { co_await myBody(); }

private:
    // A lambda coroutine reads its captures from the lambda object, not from its own frame, so the
    // function is kept as long as the thread; a temporary would be gone after the first await.
    std::function<QCoro::Task<>()> myBody;
};

// The condition is tested before the first yield, so one that already holds ends the task at once;
// there is no time limit here. The function is held by reference, so the task must finish within
// the expression that made it.
QCoro::Task<> waitUntil(const std::function<bool()> &done)
{
    while (!done())
        co_await yieldNow();
}

} // namespace

TEST(CoThread, SwitchesOnlyAtAwaits)
{
    QStringList log;
    auto body = [&log](QString name) {
        // The name is copied because the outer call's parameter is gone by the time the body runs.
        return [&log, name]() -> QCoro::Task<> {
            for (int pass = 0; pass < 3; ++pass) {
                // Two steps without an await between them always stay together.
                log.append(name + QString::number(pass) + "a");
                log.append(name + QString::number(pass) + "b");
                co_await yieldNow();
            }
        };
    };
    LambdaThread first(body("x"));
    LambdaThread second(body("y"));
    first.Start();
    second.Start();
    // Start runs a body up to its first await before returning.
    EXPECT_EQ(log, QStringList({ "x0a", "x0b", "y0a", "y0b" }));
    testsupport::runTask(waitUntil([&] { return !first.IsRunning() && !second.IsRunning(); }));
    EXPECT_EQ(log,
        QStringList({ "x0a", "x0b", "y0a", "y0b", "x1a", "x1b", "y1a", "y1b", "x2a", "x2b", "y2a",
            "y2b" }));
}

TEST(Semaphore, ServesWaitersFirstInFirstOut)
{
    Semaphore semaphore(0);
    QStringList order;
    std::vector<std::unique_ptr<LambdaThread>> threads;
    for (const QString name : { "1", "2", "3" }) {
        threads.push_back(std::make_unique<LambdaThread>([&, name]() -> QCoro::Task<> {
            co_await semaphore.Signal();
            order.append(name);
        }));
        threads.back()->Start();
    }
    // Start has already run the three bodies up to their Signal, so they are queued before runTask
    // is called.
    EXPECT_EQ(semaphore.Waiting(), 3);
    semaphore.Release();
    EXPECT_FALSE(semaphore.TrySignal()); // the released unit belongs to the first waiter
    semaphore.Release();
    semaphore.Release();
    testsupport::runTask(waitUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, QStringList({ "1", "2", "3" }));
    // Three releases met three waiters, leaving 0; one more leaves a single unit, which the first
    // TrySignal takes and the second misses.
    EXPECT_EQ(semaphore.Count(), 0);
    semaphore.Release();
    EXPECT_TRUE(semaphore.TrySignal());
    EXPECT_FALSE(semaphore.TrySignal());
}

TEST(Semaphore, StartBarrierHoldsEveryThreadUntilReleased)
{
    constexpr int count = 4;
    std::vector<std::unique_ptr<Semaphore>> barriers;
    std::vector<std::unique_ptr<LambdaThread>> threads;
    int arrived = 0;
    int passed = 0;
    for (int i = 0; i < count; ++i) {
        barriers.push_back(std::make_unique<Semaphore>(1));
        // Names the semaphore itself, whose address stays the same when the vector of pointers
        // grows.
        Semaphore &barrier = *barriers.back();
        threads.push_back(std::make_unique<LambdaThread>([&]() -> QCoro::Task<> {
            ++arrived;
            co_await barrier.Signal();
            barrier.Release();
            ++passed;
        }));
    }
    for (int i = 0; i < count; ++i) {
        // Takes the only unit before the start, so the body finds 0 at its Signal and waits. Once
        // released, it takes the unit and puts it back, so the count ends at 1.
        ASSERT_TRUE(barriers[i]->TrySignal());
        threads[i]->Start();
    }
    // Gives a thread that slipped past its barrier time to show up in passed.
    testsupport::runTask(sleepFor(std::chrono::milliseconds(50)));
    EXPECT_EQ(arrived, count);
    EXPECT_EQ(passed, 0);
    for (auto &barrier : barriers)
        barrier->Release();
    testsupport::runTask(waitUntil([&] { return passed == count; }));
    for (auto &barrier : barriers)
        EXPECT_EQ(barrier->Count(), 1);
}

TEST(CoThread, ExceptionEndsTheBodyAndReachesTheHandler)
{
    std::exception_ptr caught;
    const auto previous = UnhandledFailure::Install([&](std::exception_ptr e) { caught = e; });
    LambdaThread thread([]() -> QCoro::Task<> {
        co_await yieldNow();
        throw std::runtime_error("boom");
    });
    QSignalSpy finished(&thread, &CoThread::Finished);
    thread.Start();
    EXPECT_TRUE(thread.IsRunning());
    thread.Start(); // a second start while running does nothing
    testsupport::runTask(waitUntil([&] { return !thread.IsRunning(); }));
    EXPECT_EQ(finished.count(), 1);
    ASSERT_TRUE(caught);
    EXPECT_THROW(std::rethrow_exception(caught), std::runtime_error);
    UnhandledFailure::Install(previous);
}

TEST(CoThread, SleepLetsOthersRunAndLastsItsTime)
{
    int ticks = 0;
    bool sleeping = true;
    LambdaThread ticker([&]() -> QCoro::Task<> {
        while (sleeping) {
            ++ticks;
            co_await yieldNow();
        }
    });
    ticker.Start();
    QElapsedTimer clock;
    clock.start();
    testsupport::runTask(sleepFor(std::chrono::milliseconds(100)));
    // Ends the ticker's loop; without it the last wait of this test would not return.
    sleeping = false;
    EXPECT_GE(clock.elapsed(), 100);
    EXPECT_GT(ticks, 10);
    testsupport::runTask(waitUntil([&] { return !ticker.IsRunning(); }));
}

// At the end of the program a thread that loops hears of it at its next pass and ends, so
// that its coroutine is freed; one that waits for what never comes is left where it waits
// once the time is up.
TEST(CoThread, EndAllEndsEveryThreadThatLoopsAndGivesUpOnOneThatWaits)
{
    int passes = 0;
    LambdaThread looping([&]() -> QCoro::Task<> {
        while (!CoThread::Ending()) {
            ++passes;
            co_await yieldNow();
        }
    });
    QSignalSpy finished(&looping, &CoThread::Finished);
    looping.Start();
    EXPECT_TRUE(CoThread::EndAll(testsupport::hangGuard));
    EXPECT_FALSE(looping.IsRunning());
    EXPECT_EQ(finished.size(), 1);
    EXPECT_GE(passes, 1);
    EXPECT_FALSE(CoThread::Ending());

    Semaphore gate(0);
    // This body does not ask Ending and stays parked at the gate, so EndAll runs out its 100 ms
    // and returns false.
    LambdaThread waiting([&]() -> QCoro::Task<> { co_await gate.Signal(); });
    waiting.Start();
    EXPECT_FALSE(CoThread::EndAll(std::chrono::milliseconds(100)));
    EXPECT_TRUE(waiting.IsRunning());
    // Lets the body run to its end while the gate it waits on still exists.
    gate.Release();
    testsupport::runTask(waitUntil([&] { return !waiting.IsRunning(); }));
}
