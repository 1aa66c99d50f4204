#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

#include <QString>
#include <QStringList>

#include <sys/types.h>

// A program run beside this one, spoken to through one socket that is both its standard input
// and its standard output (a socket, not pipes, so that writing to a child that has died fails
// instead of raising SIGPIPE here). Its calls block a worker thread, which needs no event
// loop: every wait looks a few times a second whether it is to give up. The child is killed,
// and its end waited for, when the object goes.
class ChildProcess final
{
    Q_DISABLE_COPY_MOVE(ChildProcess)

public:
    // Answers whether a wait is to give up.
    using Stop = std::function<bool()>;

    // Starts the program with the arguments, with every signal at its default action and none
    // blocked; null when it cannot be started. It writes its messages on this process's
    // standard error.
    static std::unique_ptr<ChildProcess> Start(
        const QString &program, const QStringList &arguments);
    ~ChildProcess();

    pid_t Pid() const { return myPid; }

    // Sends the bytes whole; false when the child has gone or stop said so first.
    bool Send(const void *data, qint64 size, const Stop &stop);
    // Receives exactly size bytes; false when the child ended first or stop said so.
    bool Receive(void *data, qint64 size, const Stop &stop);

    // What the child's limit of data counts now: its private writable memory, including what
    // it has reserved and not touched; -1 when it cannot be read.
    qint64 DataBytes() const;
    // The processor time that the child has used.
    std::chrono::milliseconds ProcessorTime() const;
    // Sets the child's data limit (RLIMIT_DATA): past it, its allocations fail.
    bool LimitData(qint64 bytes);
    // Sets the child's processor time limit (RLIMIT_CPU), counted from its start in whole
    // seconds: SIGXCPU ends it there.
    bool LimitProcessorTime(std::chrono::seconds total);

    // Kills the child at once. Safe from any thread, also while another waits on the child.
    void Kill();
    // Kills the child if it still runs, waits for its end and gives the signal that ended it
    // (a child that has ended already keeps its own); 0 when it exited.
    int End();

private:
    ChildProcess(pid_t pid, int socket);
    // Waits until the socket is ready for the events; false when stop said so first.
    bool await(short events, const Stop &stop) const;
    // True once the child has ended and its end was collected.
    bool reap(int options);

    const pid_t myPid;
    const int mySocket;
    // Guards the kill against the collection of the child's end, after which another process
    // may get its number.
    std::mutex myLock;
    bool myReaped = false;
    int myStatus = 0;
};
