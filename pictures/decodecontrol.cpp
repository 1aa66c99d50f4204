#include "pictures/decodecontrol.h"

#include "pictures/picturejudge.h"
#include "platform/downloadmachinery.h"

DecodeControl::DecodeControl(
    MemoryBudget &budget, std::stop_token cancel, std::stop_token ending, qint64 mostWork)
    : myBudget(budget)
    , myCancel(std::move(cancel))
    , myEnding(std::move(ending))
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

MemoryBudget::Share DecodeControl::Take(qint64 bytes) const
{
    return myBudget.Take(bytes, [this] { return Cancelled(); });
}
