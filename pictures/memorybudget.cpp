/*
 * Shares out a fixed number of bytes among threads, blocking a request until it fits. One mutex
 * guards the counters, and each Share returns its bytes through a pointer to the budget, which
 * must therefore outlive it. Returned bytes wake the waiting threads, which also wake on a timer
 * to ask whether to stop.
 */
#include "pictures/memorybudget.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace {

// How often a waiting thread asks whether it is to stop.
constexpr std::chrono::milliseconds stopCheck(20);

} // namespace

MemoryBudget::Share::Share(MemoryBudget *budget, qint64 bytes)
    : myBudget(budget)
    , myBytes(bytes)
{ }

MemoryBudget::Share::Share(Share &&other) noexcept
    : myBudget(std::exchange(other.myBudget, nullptr))
    , myBytes(std::exchange(other.myBytes, 0))
{ }

MemoryBudget::Share &MemoryBudget::Share::operator=(Share &&other) noexcept
{
    if (this != &other) {
        giveBack();
        myBudget = std::exchange(other.myBudget, nullptr);
        myBytes = std::exchange(other.myBytes, 0);
    }
    return *this;
}

MemoryBudget::Share::~Share()
{
    giveBack();
}

void MemoryBudget::Share::giveBack()
{
    // Clearing myBudget first makes a repeated call, or one on a moved-from share, do nothing.
    if (MemoryBudget *budget = std::exchange(myBudget, nullptr))
        budget->giveBack(std::exchange(myBytes, 0));
}

MemoryBudget::MemoryBudget(qint64 bytes)
    : myTotal(std::max<qint64>(bytes, 1))
{ }

MemoryBudget::~MemoryBudget() = default;

qint64 MemoryBudget::InUse() const
{
    const std::lock_guard lock(myLock);
    return myInUse;
}

qint64 MemoryBudget::MostInUse() const
{
    const std::lock_guard lock(myLock);
    return myMostInUse;
}

int MemoryBudget::Waiting() const
{
    const std::lock_guard lock(myLock);
    return myWaiting;
}

MemoryBudget::Share MemoryBudget::Take(qint64 bytes, const std::function<bool()> &stop)
{
    bytes = std::max<qint64>(bytes, 0);
    if (bytes > myTotal)
        return {};
    std::unique_lock lock(myLock);
    ++myWaiting;
    // With 70 of 100 bytes in use, a take of 40 waits while a later one of 30 goes through.
    while (myInUse + bytes > myTotal) {
        // Called with myLock held, so stop must not use this budget or destroy one of its shares.
        if (stop()) {
            --myWaiting;
            return {};
        }
        myChange.wait_for(lock, stopCheck);
    }
    --myWaiting;
    myInUse += bytes;
    myMostInUse = std::max(myMostInUse, myInUse);
    return { this, bytes };
}

void MemoryBudget::giveBack(qint64 bytes)
{
    {
        const std::lock_guard lock(myLock);
        myInUse -= bytes;
    }
    // Wakes every waiter, since the bytes may suffice for some and not for others.
    myChange.notify_all();
}
