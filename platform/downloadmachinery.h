#pragma once

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <stop_token>

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

class HttpFileTransfers;

// What HTTP requests, downloads and picture decodes run on: the network threads that receive
// every answer of every HTTPSocket, the pool of tests that follow files as they arrive and the
// pool that decodes pictures. The program makes
// one for as long as its application object lives and installs it; every road out of the
// program then ends through Stop, which cancels what runs and waits for it before anything
// here is destroyed.
class DownloadMachinery final
{
    Q_DISABLE_COPY_MOVE(DownloadMachinery)

public:
    // Tests that follow files as they arrive mostly wait for their bytes, so there may be many
    // more of them than cores; what they hold is bounded by the decode budget.
    static constexpr int FollowingThreads = 256;
    // How many network threads the transfers are spread over: one thread writing every
    // file keeps the transfers of many small files waiting for each other.
    static constexpr int NetworkThreads = 2;

    // Installs itself in place of the one installed before, which it puts back when it goes.
    DownloadMachinery();
    ~DownloadMachinery();

    // The one installed. The program and every test program install one in main().
    static DownloadMachinery &Current();

    // A network thread's transfers, the threads taken in turn; made when first asked for.
    std::shared_ptr<HttpFileTransfers> Transfers();
    QThreadPool &Following() { return myFollowing; }
    QThreadPool &Decoding() { return myDecoding; }
    // Asked by work that would take long: set once the program ends.
    std::stop_token Ending() const { return myEnding.get_token(); }

    // Runs the work in the pool; false, running nothing, once the machinery has stopped.
    bool Run(QThreadPool &pool, std::function<void()> work);
    // The same, for the work's result: the given one at once when the work cannot start.
    template <typename T> QFuture<T> Compute(QThreadPool &pool, std::function<T()> work, T ended);
    // Ends every transfer (each completes as aborted, so that whatever follows its file sees
    // the end), lets every decode end at its next piece, and waits for the pools; nothing
    // starts afterwards. Called again, it does nothing.
    void Stop();

private:
    QThreadPool myFollowing;
    QThreadPool myDecoding;
    std::stop_source myEnding;
    std::mutex myLock; // guards the transfers and the start of work against Stop
    std::array<std::shared_ptr<HttpFileTransfers>, NetworkThreads> myTransfers;
    size_t myNextTransfers = 0;
    DownloadMachinery *myPrevious;
};

template <typename T>
QFuture<T> DownloadMachinery::Compute(QThreadPool &pool, std::function<T()> work, T ended)
{
    auto promise = std::make_shared<QPromise<T>>();
    QFuture<T> future = promise->future();
    promise->start();
    const bool started = Run(pool, [promise, work = std::move(work)] {
        promise->addResult(work());
        promise->finish();
    });
    if (!started) {
        promise->addResult(std::move(ended));
        promise->finish();
    }
    return future;
}
