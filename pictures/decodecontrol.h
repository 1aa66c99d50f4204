#pragma once

#include <chrono>
#include <stop_token>

#include "pictures/memorybudget.h"

// What one picture decode may hold and how long it may go on: it takes its memory from the
// budget that all decodes share, ends at its next piece when its run or the program is
// stopped, and stops decoding once its thread has worked on it for MostWork. Made on the
// thread that decodes, when the decode starts.
class DecodeControl final
{
public:
    // More than any real picture needs at the size shown, on one core.
    static constexpr std::chrono::milliseconds MostWork { 3000 };

    DecodeControl(MemoryBudget &budget, std::stop_token cancel, std::stop_token ending,
        std::chrono::milliseconds mostWork = MostWork);
    // A decode of the program: the installed judge's budget and the end of the program.
    static DecodeControl ForProgram(std::stop_token cancel = {});

    // The decode is to end at once; its result judges nothing.
    bool Cancelled() const;
    // The decode has had its work: it ends and is judged by what it has decoded. Asked for
    // every row of a picture, it reads the clock every few times only, which costs a call
    // into the kernel.
    bool WorkDone() const;
    bool ShouldStop() const { return Cancelled() || WorkDone(); }

    qint64 BudgetBytes() const { return myBudget.Total(); }
    // Waits until the bytes are free; empty when they pass the whole budget or the decode is
    // cancelled meanwhile.
    MemoryBudget::Share Take(qint64 bytes) const;

private:
    MemoryBudget &myBudget;
    std::stop_token myCancel;
    std::stop_token myEnding;
    std::chrono::nanoseconds myStart;
    std::chrono::nanoseconds myMostWork;
    mutable unsigned myAsked = 0;
    mutable bool myWorkDone = false;
};
