#include "pictures/decodecontrol.h"

#include <ctime>

#include "pictures/picturejudge.h"
#include "platform/downloadmachinery.h"

namespace {

// The processor time of the calling thread: a decode that waits for its bytes or its memory
// does no work.
std::chrono::nanoseconds threadWork()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

} // namespace

DecodeControl::DecodeControl(MemoryBudget &budget, std::stop_token cancel, std::stop_token ending,
    std::chrono::milliseconds mostWork)
    : myBudget(budget)
    , myCancel(std::move(cancel))
    , myEnding(std::move(ending))
    , myStart(threadWork())
    , myMostWork(mostWork)
{ }

DecodeControl DecodeControl::ForProgram(std::stop_token cancel)
{
    PictureJudge &judge = PictureJudge::Current();
    return { judge.Budget(), std::move(cancel), judge.Machinery().Ending() };
}

bool DecodeControl::Cancelled() const
{
    return myCancel.stop_requested() || myEnding.stop_requested();
}

bool DecodeControl::WorkDone() const
{
    constexpr unsigned clockEvery = 32;
    if (!myWorkDone && myAsked++ % clockEvery == 0)
        myWorkDone = threadWork() - myStart >= myMostWork;
    return myWorkDone;
}

MemoryBudget::Share DecodeControl::Take(qint64 bytes) const
{
    return myBudget.Take(bytes, [this] { return Cancelled(); });
}
