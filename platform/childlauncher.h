#pragma once

#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include <QString>
#include <QStringList>

class ChildProcess;

// Starts child processes from a thread of its own, which lives as long as the launcher. A
// child that asks to be killed when its parent ends (PR_SET_PDEATHSIG) is killed when the
// thread that started it ends: started from a pool thread, which ends after a while idle,
// it would be killed in the middle of its work; started here, it goes with the launcher.
class ChildLauncher final
{
    Q_DISABLE_COPY_MOVE(ChildLauncher)

public:
    ChildLauncher();
    // Ends the thread, and with it the children that asked to end with their parent.
    ~ChildLauncher();

    // Blocks until the launcher's thread has started the program (see ChildProcess::Start);
    // null when it could not be started.
    std::unique_ptr<ChildProcess> Start(const QString &program, const QStringList &arguments);

private:
    using Launch = std::packaged_task<std::unique_ptr<ChildProcess>()>;

    void run();

    std::mutex myLock;
    std::condition_variable myChange;
    std::deque<Launch> myWaiting;
    bool myEnding = false;
    std::thread myThread; // made with the first child
};
