#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

#include <QtGlobal>

// Bytes that the work of many threads may hold at once. A thread takes its share before it
// allocates and gives it back when done; one whose share does not fit waits until it does,
// and holds up no other share meanwhile: a share that fits is served at once.
class MemoryBudget final
{
    Q_DISABLE_COPY_MOVE(MemoryBudget)

public:
    // A share taken; given back when it is destroyed. Empty when nothing was taken.
    class Share final
    {
    public:
        Share() = default;
        Share(Share &&other) noexcept;
        Share &operator=(Share &&other) noexcept;
        ~Share();

        explicit operator bool() const { return myBudget != nullptr; }

    private:
        friend class MemoryBudget;
        Share(MemoryBudget *budget, qint64 bytes);
        void giveBack();

        MemoryBudget *myBudget = nullptr;
        qint64 myBytes = 0;
    };

    explicit MemoryBudget(qint64 bytes);
    ~MemoryBudget();

    qint64 Total() const { return myTotal; }
    // Bytes given out now, and the most given out at once so far.
    qint64 InUse() const;
    qint64 MostInUse() const;
    // The takes that wait for room now.
    int Waiting() const;

    // Waits until the bytes are free. An empty share when they pass the whole budget, which
    // no wait would give, or when stop says so; it is asked while waiting, a few times a
    // second.
    Share Take(qint64 bytes, const std::function<bool()> &stop);

private:
    void giveBack(qint64 bytes);

    const qint64 myTotal;
    mutable std::mutex myLock;
    std::condition_variable myChange;
    qint64 myInUse = 0;
    qint64 myMostInUse = 0;
    int myWaiting = 0;
};
