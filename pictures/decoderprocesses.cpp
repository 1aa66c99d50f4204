/*
 * Keeps a pool of decoder processes and lends each to one decode at a time. Take hands out an idle
 * process, starts one while there is room, or waits; the Lease gives it back when it goes. The
 * lock guards both lists and myRunning, and myChange wakes the waiting when a process returns or
 * its place falls free. After End nothing more is lent, and the destructor waits until the count
 * is 0.
 */
#include "pictures/decoderprocesses.h"

#include <algorithm>
#include <chrono>

#include <QThread>
#include <QtGlobal>

#include "pictures/decoderprocess.h"

namespace {

// How often a decode waiting for a process looks whether it is to stop.
constexpr std::chrono::milliseconds stopCheck(20);

} // namespace

int DecoderProcesses::MostProcesses()
{
    // 12 threads give 6 processes, 32 give 8 and a single one still gives 2.
    return std::clamp(QThread::idealThreadCount() / 2, 2, 8);
}

DecoderProcesses::Lease::Lease(DecoderProcesses *owner, std::unique_ptr<DecoderProcess> process)
    : myOwner(owner)
    , myProcess(std::move(process))
{ }

DecoderProcesses::Lease &DecoderProcesses::Lease::operator=(Lease &&other) noexcept
{
    if (this != &other) {
        // Merely overwriting the pointer would destroy the old process while the pool still listed
        // it as busy and counted it.
        giveBack();
        myOwner = other.myOwner;
        myProcess = std::move(other.myProcess);
    }
    return *this;
}

DecoderProcesses::Lease::~Lease()
{
    giveBack();
}

void DecoderProcesses::Lease::giveBack()
{
    if (myProcess)
        myOwner->giveBack(std::move(myProcess));
}

DecoderProcesses::DecoderProcesses(int most)
    : myMost(std::max(most, 1))
{ }

DecoderProcesses::~DecoderProcesses()
{
    End();
    std::unique_lock lock(myLock);
    myChange.wait(lock, [this] { return myRunning == 0; });
}

DecoderProcesses::Lease DecoderProcesses::Take(const ChildProcess::Stop &stop)
{
    std::unique_lock lock(myLock);
    for (;;) {
        if (myEnded || stop())
            return {};
        if (!myIdle.empty()) {
            std::unique_ptr<DecoderProcess> process = std::move(myIdle.back());
            myIdle.pop_back();
            return lend(std::move(process));
        }
        if (myRunning < myMost)
            break;
        // Nothing signals myChange when stop turns true, so the wait must wake by itself to look.
        myChange.wait_for(lock, stopCheck);
    }
    // Counted before the lock is released, so that others calling Take meanwhile cannot start more
    // than myMost.
    ++myRunning;
    lock.unlock();
    return started(stop);
}

// Started outside the lock: a decoder takes a few milliseconds to start, and the others
// are given back meanwhile.
DecoderProcesses::Lease DecoderProcesses::started(const ChildProcess::Stop &stop)
{
    std::unique_ptr<DecoderProcess> process
        = DecoderProcess::Start(myLauncher, [&] { return myEnded || stop(); });
    if (!process && !myEnded && !stop() && !myStartFailed.exchange(true))
        qWarning("The picture decoder harrowin-decoder could not be started beside the program: "
                 "pictures other than JPEG and PNG stay untested");
    std::unique_lock lock(myLock);
    // End may have run during the start, and it kills only what myBusy lists, so a process lent
    // now would escape it.
    if (process && !myEnded)
        return lend(std::move(process));
    --myRunning;
    lock.unlock();
    myChange.notify_all();
    return {};
}

// Under the lock.
DecoderProcesses::Lease DecoderProcesses::lend(std::unique_ptr<DecoderProcess> process)
{
    myBusy.push_back(process.get());
    return { this, std::move(process) };
}

void DecoderProcesses::giveBack(std::unique_ptr<DecoderProcess> process)
{
    std::unique_ptr<DecoderProcess> dropped;
    {
        const std::lock_guard lock(myLock);
        std::erase(myBusy, process.get());
        if (!myEnded && process->Usable()) {
            myIdle.push_back(std::move(process));
        } else {
            dropped = std::move(process);
            --myRunning;
        }
    }
    // Decodes in Take and the destructor wait on the same condition, so all are woken.
    myChange.notify_all();
    // Killed and waited for here, outside the lock.
    dropped.reset();
}

void DecoderProcesses::End()
{
    std::vector<std::unique_ptr<DecoderProcess>> idle;
    {
        const std::lock_guard lock(myLock);
        myEnded = true;
        // Idle processes leave the count here and are destroyed on return, outside the lock; busy
        // ones stay counted until their leases give them back.
        idle.swap(myIdle);
        myRunning -= int(idle.size());
        // These pointers hold under the lock, because giveBack takes a process off the list before
        // destroying it.
        for (DecoderProcess *busy : myBusy)
            busy->Kill();
    }
    myChange.notify_all();
}
