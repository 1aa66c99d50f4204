#pragma once

#include <stop_token>

#include "pictures/memorybudget.h"

// What one picture decode may hold and how much work it may do: it takes its memory from the
// budget that all decodes share, ends at its next piece when it is cancelled or the program
// ends, and stops decoding once it has done MostWork. Work is counted in samples (one value of
// one colour channel of one pixel) that the decoder has decoded, so that a picture is judged
// and shown alike on every machine. One control serves one decode, on one thread.
class DecodeControl final
{
public:
    // Far more than any real picture needs: a photo of 700 megapixels in three channels.
    static constexpr qint64 MostWork = qint64(1) << 31;

    DecodeControl(MemoryBudget &budget, std::stop_token cancel, std::stop_token ending,
        qint64 mostWork = MostWork);
    // A decode of the program: the installed judge's budget and the end of the program.
    static DecodeControl ForProgram(std::stop_token cancel = {});

    // The decode is to end at once; its result judges nothing.
    bool Cancelled() const;
    // The decoder has decoded this many samples more.
    void AddWork(qint64 samples) const { myWork += samples; }
    // The decode has had its work: it ends and is judged by what it has decoded.
    bool WorkDone() const { return myWork >= myMostWork; }
    qint64 Work() const { return myWork; }
    bool ShouldStop() const { return Cancelled() || WorkDone(); }

    qint64 BudgetBytes() const { return myBudget.Total(); }
    // Waits until the bytes are free; empty when they pass the whole budget or the decode is
    // cancelled meanwhile.
    MemoryBudget::Share Take(qint64 bytes) const;

private:
    MemoryBudget &myBudget;
    std::stop_token myCancel;
    std::stop_token myEnding;
    qint64 myMostWork;
    mutable qint64 myWork = 0;
};
