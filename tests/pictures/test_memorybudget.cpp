#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "pictures/memorybudget.h"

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

// A share that does not fit now holds up no other: a smaller one that fits beside what is
// held is served at once, while the large one waits for room; a stop ends a wait with nothing.
// The most held at once is kept.
TEST(MemoryBudget, AShareThatDoesNotFitHoldsUpNoOther)
{
    MemoryBudget budget(100);
    EXPECT_FALSE(budget.Take(101, never));
    EXPECT_EQ(budget.InUse(), 0);

    std::optional<MemoryBudget::Share> first = budget.Take(60, never);
    std::atomic<bool> largeServed { false };
    std::thread large([&] {
        const MemoryBudget::Share share = budget.Take(90, never);
        largeServed = true;
    });
    std::atomic<bool> stop { false };
    bool stopped = false;
    std::thread stoppedOne([&] { stopped = !budget.Take(50, [&] { return stop.load(); }); });
    while (budget.Waiting() < 2)
        std::this_thread::yield();
    // Asked after the two, which cannot be served yet: this one fits and is served.
    std::optional<MemoryBudget::Share> small = budget.Take(30, never);
    EXPECT_TRUE(*small);
    EXPECT_FALSE(largeServed);
    stop = true;
    stoppedOne.join();
    EXPECT_TRUE(stopped);
    EXPECT_EQ(budget.MostInUse(), 90);
    first.reset();
    small.reset();
    large.join();
    EXPECT_TRUE(largeServed);
    EXPECT_EQ(budget.InUse(), 0);
}
