#include "platform/downloadmachinery.h"

#include <algorithm>
#include <atomic>
#include <climits>

#include <QImageReader>
#include <QThread>
#include <QtGlobal>

#include "platform/httpfiletransfers.h"
#include "platform/threadhandoff.h"

namespace {

constexpr qint64 megabyte = 1024 * 1024;

// Asked for from the pools' threads as well.
std::atomic<DownloadMachinery *> installed = nullptr;

} // namespace

DownloadMachinery::DownloadMachinery(qint64 budgetBytes)
    : myBudget(budgetBytes)
    , myPrevious(installed.load())
    , myPreviousAllocationLimit(QImageReader::allocationLimit())
{
    // Following tests mostly wait for their bytes, so there may be many more than cores.
    myFollowing.setMaxThreadCount(
        int(std::clamp<qint64>(myBudget.Total() / FollowingDecodeBytes, 2, 1024)));
    myDecoding.setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
    // No picture that Qt's readers make may pass the budget. The limit is the readers' one
    // for the whole process, so it is set here, once.
    QImageReader::setAllocationLimit(
        int(std::min<qint64>(myBudget.Total() / megabyte + 1, INT_MAX)));
    installed = this;
}

DownloadMachinery::~DownloadMachinery()
{
    Stop();
    QImageReader::setAllocationLimit(myPreviousAllocationLimit);
    installed = myPrevious;
}

DownloadMachinery &DownloadMachinery::Current()
{
    DownloadMachinery *const current = installed.load();
    if (!current)
        qFatal("No download machinery is installed");
    return *current;
}

std::shared_ptr<HttpFileTransfers> DownloadMachinery::Transfers()
{
    const std::lock_guard lock(myLock);
    std::shared_ptr<HttpFileTransfers> &transfers
        = myTransfers[myNextTransfers++ % myTransfers.size()];
    if (!transfers)
        transfers = std::make_shared<HttpFileTransfers>();
    // Made after Stop, it is stopped at once: its transfers fail as aborted.
    if (myEnding.stop_requested())
        transfers->Stop();
    return transfers;
}

bool DownloadMachinery::Run(QThreadPool &pool, std::function<void()> work)
{
    const std::lock_guard lock(myLock);
    if (myEnding.stop_requested())
        return false;
    // What the starting thread wrote comes before what the work reads.
    auto *handed = new std::function<void()>(std::move(work));
    ThreadHandOff::Give(handed);
    pool.start([handed] {
        ThreadHandOff::Take(handed);
        std::unique_ptr<std::function<void()>> owned(handed);
        (*owned)();
        // What the work holds may be the promise of a future that the starting thread has
        // read and let go of already, which only Qt's count of the future's holders orders.
        const ThreadHandOff::Unseen unseen;
        owned.reset();
    });
    return true;
}

void DownloadMachinery::Stop()
{
    std::array<std::shared_ptr<HttpFileTransfers>, NetworkThreads> transfers;
    {
        const std::lock_guard lock(myLock);
        myEnding.request_stop();
        transfers = myTransfers;
    }
    for (const std::shared_ptr<HttpFileTransfers> &each : transfers) {
        if (each)
            each->Stop();
    }
    myFollowing.waitForDone();
    myDecoding.waitForDone();
}
