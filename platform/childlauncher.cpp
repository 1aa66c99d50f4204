#include "platform/childlauncher.h"

#include "platform/childprocess.h"

ChildLauncher::ChildLauncher() = default;

ChildLauncher::~ChildLauncher()
{
    {
        const std::lock_guard lock(myLock);
        myEnding = true;
    }
    myChange.notify_all();
    if (myThread.joinable())
        myThread.join();
}

std::unique_ptr<ChildProcess> ChildLauncher::Start(
    const QString &program, const QStringList &arguments)
{
    Launch launch([program, arguments] { return ChildProcess::Start(program, arguments); });
    std::future<std::unique_ptr<ChildProcess>> started = launch.get_future();
    {
        const std::lock_guard lock(myLock);
        if (myEnding)
            return nullptr;
        if (!myThread.joinable())
            myThread = std::thread([this] { run(); });
        myWaiting.push_back(std::move(launch));
    }
    myChange.notify_all();
    return started.get();
}

void ChildLauncher::run()
{
    std::unique_lock lock(myLock);
    for (;;) {
        myChange.wait(lock, [this] { return myEnding || !myWaiting.empty(); });
        // What was asked for before the end is still started, so that no one waits for ever.
        if (myWaiting.empty())
            return;
        Launch launch = std::move(myWaiting.front());
        myWaiting.pop_front();
        lock.unlock();
        launch();
        lock.lock();
    }
}
