#include "platform/httpfiletransfers.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include <QPromise>

#include <curl/curl.h>

#include "platform/httpfiletransfer.h"

namespace {

// How often the network thread looks for transfers that have idled past their time-out.
constexpr int idleCheckMilliseconds = 100;
// The open connections kept for later transfers: one to each server that a full pool of
// workers may use at once, and more.
constexpr long keptConnections = 128;

CURLM *multiOf(void *multi)
{
    return static_cast<CURLM *>(multi);
}

} // namespace

HttpFileTransfers::HttpFileTransfers()
{
    // Thread-safe since curl 7.84; the first caller does the work.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    myMulti = curl_multi_init();
    curl_multi_setopt(multiOf(myMulti), CURLMOPT_MAXCONNECTS, keptConnections);
    myThread = std::thread(&HttpFileTransfers::run, this);
}

HttpFileTransfers::~HttpFileTransfers()
{
    Stop();
    curl_multi_cleanup(multiOf(myMulti));
}

void HttpFileTransfers::Stop()
{
    {
        const std::lock_guard lock(myLock);
        myStopping = true;
    }
    curl_multi_wakeup(multiOf(myMulti));
    if (myThread.joinable())
        myThread.join();
}

quint64 HttpFileTransfers::newOwner()
{
    static std::atomic<quint64> last { 0 };
    return ++last;
}

QFuture<HttpResult> HttpFileTransfers::start(Request request)
{
    QPromise<HttpResult> promise;
    QFuture<HttpResult> future = promise.future();
    promise.start();
    post({ std::make_unique<HttpFileTransfer>(std::move(request), std::move(promise)), 0 });
    return future;
}

void HttpFileTransfers::cancel(quint64 owner)
{
    post({ nullptr, owner });
}

void HttpFileTransfers::post(Command command)
{
    {
        const std::lock_guard lock(myLock);
        if (!myStopping)
            myCommands.push_back(std::move(command));
    }
    // After Stop the command is dropped here, outside the lock: a transfer completes with
    // Aborted as it goes, and what follows its file may start work of its own.
    command = {};
    curl_multi_wakeup(multiOf(myMulti));
}

void HttpFileTransfers::run()
{
    while (takeCommands()) {
        int running = 0;
        curl_multi_perform(multiOf(myMulti), &running);
        collectFinished();
        endIdleTransfers();
        // Curl shortens the wait to its own next deadline; a command wakes it at once.
        const int wait = myTransfers.empty() ? 60 * 1000 : idleCheckMilliseconds;
        curl_multi_poll(multiOf(myMulti), nullptr, 0, wait, nullptr);
    }
    endAll();
}

// False once the thread is to end.
bool HttpFileTransfers::takeCommands()
{
    std::vector<Command> commands;
    {
        const std::lock_guard lock(myLock);
        if (myStopping)
            return false;
        commands.swap(myCommands);
    }
    for (Command &command : commands) {
        if (command.transfer)
            add(std::move(command.transfer));
        else
            cancelOwned(command.cancelledOwner);
    }
    return true;
}

void HttpFileTransfers::add(std::unique_ptr<HttpFileTransfer> transfer)
{
    // A transfer that failed as it was made has completed already.
    if (transfer->isDone())
        return;
    if (curl_multi_add_handle(multiOf(myMulti), transfer->handle()) != CURLM_OK) {
        transfer->abort(HttpError::NetworkFailure, QStringLiteral("The transfer could not start"));
        return;
    }
    myTransfers.push_back(std::move(transfer));
}

void HttpFileTransfers::cancelOwned(quint64 owner)
{
    std::erase_if(myTransfers, [this, owner](const std::unique_ptr<HttpFileTransfer> &transfer) {
        if (transfer->owner() != owner)
            return false;
        curl_multi_remove_handle(multiOf(myMulti), transfer->handle());
        return true; // its destruction completes it with Aborted
    });
}

void HttpFileTransfers::collectFinished()
{
    int left = 0;
    while (CURLMsg *message = curl_multi_info_read(multiOf(myMulti), &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        CURL *const handle = message->easy_handle;
        const CURLcode code = message->data.result;
        curl_multi_remove_handle(multiOf(myMulti), handle);
        const auto found = std::find_if(myTransfers.begin(), myTransfers.end(),
            [handle](const auto &transfer) { return transfer->handle() == handle; });
        if (found == myTransfers.end())
            continue;
        (*found)->finish(code);
        myTransfers.erase(found);
    }
}

void HttpFileTransfers::endIdleTransfers()
{
    const HttpFileTransfer::Clock::time_point now = HttpFileTransfer::Clock::now();
    std::erase_if(myTransfers, [this, now](const std::unique_ptr<HttpFileTransfer> &transfer) {
        if (!transfer->idleSince(now))
            return false;
        curl_multi_remove_handle(multiOf(myMulti), transfer->handle());
        transfer->abort(HttpError::TimedOut, QStringLiteral("Nothing arrived within the time-out"));
        return true;
    });
}

// Each transfer completes with Aborted as it goes.
void HttpFileTransfers::endAll()
{
    for (const std::unique_ptr<HttpFileTransfer> &transfer : myTransfers)
        curl_multi_remove_handle(multiOf(myMulti), transfer->handle());
    myTransfers.clear();
    // Transfers that never started complete with Aborted too, outside the lock.
    std::vector<Command> untaken;
    {
        const std::lock_guard lock(myLock);
        untaken.swap(myCommands);
    }
}
