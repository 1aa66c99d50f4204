#include "platform/downloadmachinery.h"

#include <algorithm>
#include <atomic>

#include <QThread>

#include "platform/httpfiletransfers.h"
#include "platform/threadhandoff.h"

namespace {

// Asked for from the pools' threads as well.
std::atomic<DownloadMachinery *> installed = nullptr;

} // namespace

DownloadMachinery::DownloadMachinery()
    : myPrevious(installed.load())
{
    myFollowing.setMaxThreadCount(FollowingThreads);
    myDecoding.setMaxThreadCount(std::max(2, QThread::idealThreadCount()));
    installed = this;
}

DownloadMachinery::~DownloadMachinery()
{
    Stop();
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
