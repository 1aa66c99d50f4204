#include "platform/downloadmachinery.h"

#include <algorithm>
#include <atomic>

#include <QThread>

#include "platform/httpfiletransfers.h"

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void *address);
extern "C" void __tsan_release(void *address);
#endif

namespace {

// Asked for from the pools' threads as well.
std::atomic<DownloadMachinery *> installed = nullptr;

// ThreadSanitizer cannot see the hand-off of work through Qt's pools, which are not built
// for it: what the starting thread wrote is told to come before what the work reads.
void handOver([[maybe_unused]] void *work)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_release(work);
#endif
}

void takeOver([[maybe_unused]] void *work)
{
#if defined(__SANITIZE_THREAD__)
    __tsan_acquire(work);
#endif
}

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
    auto *handed = new std::function<void()>(std::move(work));
    handOver(handed);
    pool.start([handed] {
        takeOver(handed);
        const std::unique_ptr<std::function<void()>> owned(handed);
        (*owned)();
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
