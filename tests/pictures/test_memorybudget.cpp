#include <atomic>
#include <optional>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "pictures/memorybudget.h"

using namespace std::chrono_literals;

namespace {

const auto never = [] { return false; };

} // namespace

// Many threads taking shares of different sizes together never hold more than the budget,
// and every share comes back.
TEST(MemoryBudget, SharesTakenTogetherNeverPassTheBudget)
{
    MemoryBudget budget(100);
    std::atomic<qint64> held { 0 };
    std::atomic<qint64> mostHeld { 0 };
    std::vector<std::thread> threads;
    for (int i = 0; i < 16; ++i) {
        threads.emplace_back([&, bytes = qint64(10 + 7 * (i % 8))] {
            for (int round = 0; round < 50; ++round) {
                const MemoryBudget::Share share = budget.Take(bytes, never);
                ASSERT_TRUE(share);
                const qint64 now = held += bytes;
                qint64 most = mostHeld;
                while (now > most && !mostHeld.compare_exchange_weak(most, now)) { }
                std::this_thread::yield();
                held -= bytes;
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    EXPECT_LE(mostHeld, 100);
    EXPECT_EQ(budget.InUse(), 0);

    // Shares that fit together are held together, without a wait.
    const MemoryBudget::Share first = budget.Take(40, never);
    const MemoryBudget::Share second = budget.Take(60, never);
    EXPECT_EQ(budget.InUse(), 100);
}

// A large share that waits for room is served before smaller ones that asked after it, so
// that a stream of small decodes cannot keep a large one waiting for ever.
TEST(MemoryBudget, ALargeShareIsNotPassedOverBySmallOnesThatCameLater)
{
    MemoryBudget budget(100);
    std::optional<MemoryBudget::Share> first = budget.Take(60, never);
    std::atomic<int> order { 0 };
    int largeServed = 0;
    int smallServed = 0;
    std::thread large([&] {
        const MemoryBudget::Share share = budget.Take(90, never);
        largeServed = ++order;
    });
    std::this_thread::sleep_for(50ms);
    std::thread small([&] {
        // Fits beside the first share, but the large one asked before it.
        const MemoryBudget::Share share = budget.Take(30, never);
        smallServed = ++order;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(order, 0);
    first.reset();
    large.join();
    small.join();
    EXPECT_EQ(largeServed, 1);
    EXPECT_EQ(smallServed, 2);
}

// A share past the whole budget is refused at once; a stop ends a wait with nothing, and the
// one behind it is served.
TEST(MemoryBudget, APastBudgetShareIsRefusedAndAStoppedWaitGivesNothing)
{
    MemoryBudget budget(100);
    EXPECT_FALSE(budget.Take(101, never));
    EXPECT_EQ(budget.InUse(), 0);

    MemoryBudget::Share held = budget.Take(80, never);
    std::atomic<bool> stop { false };
    bool stopped = false;
    bool servedBehind = false;
    std::thread waiting([&] { stopped = !budget.Take(50, [&] { return stop.load(); }); });
    std::this_thread::sleep_for(50ms);
    std::thread behind([&] { servedBehind = bool(budget.Take(20, never)); });
    std::this_thread::sleep_for(50ms);
    stop = true;
    waiting.join();
    behind.join();
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(servedBehind);
    EXPECT_EQ(budget.InUse(), 80);
}
