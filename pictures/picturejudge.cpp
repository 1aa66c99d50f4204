#include "pictures/picturejudge.h"

#include <atomic>

#include <QtGlobal>

#include "platform/downloadmachinery.h"

namespace {

// Asked for from the pools' threads as well.
std::atomic<PictureJudge *> installed = nullptr;

} // namespace

PictureJudge::PictureJudge(DownloadMachinery &machinery, qint64 budgetBytes)
    : myMachinery(machinery)
    , myBudget(budgetBytes)
    , myEnding(machinery.Ending(), [this] { myDecoders.End(); })
    , myPrevious(installed.load())
{
    installed = this;
}

PictureJudge::~PictureJudge()
{
    installed = myPrevious;
}

PictureJudge &PictureJudge::Current()
{
    PictureJudge *const current = installed.load();
    if (!current)
        qFatal("No picture judge is installed");
    return *current;
}
