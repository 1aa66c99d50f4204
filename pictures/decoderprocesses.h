#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/childlauncher.h"
#include "platform/childprocess.h"

class DecoderProcess;

// The program's decoder processes (harrowin-decoder): Qt's image readers can neither be
// interrupted nor asked what they will allocate, so they run there, where the operating
// system bounds each decode and a crash ends only the decoder. A few long-lived ones, made
// when first needed, each serving one decode at a time; one that was ended is replaced when
// next needed. One at rest holds some 17 MB resident, of which under 2 MB is its own and the
// rest pages of the libraries it shares with the program, so there are as many as half the
// cores, up to eight: a reader that loops holds its process until its processor time
// bound, and the others go on meanwhile.
class DecoderProcesses final
{
    Q_DISABLE_COPY_MOVE(DecoderProcesses)

public:
    static int MostProcesses();

    // A process lent for one decode, given back when the lease goes; one that was ended or
    // broke the conversation is dropped then, and replaced when next needed.
    class Lease final
    {
    public:
        Lease() = default;
        Lease(Lease &&other) noexcept = default;
        Lease &operator=(Lease &&other) noexcept;
        ~Lease();

        explicit operator bool() const { return myProcess != nullptr; }
        DecoderProcess *operator->() const { return myProcess.get(); }

    private:
        friend class DecoderProcesses;
        Lease(DecoderProcesses *owner, std::unique_ptr<DecoderProcess> process);
        void giveBack();

        DecoderProcesses *myOwner = nullptr;
        std::unique_ptr<DecoderProcess> myProcess;
    };

    explicit DecoderProcesses(int most = MostProcesses());
    // Ends them all, and waits for the decodes that use one to give it back.
    ~DecoderProcesses();

    // Waits for a free process, starting one while fewer run than the most; an empty lease
    // when stop says so, after End, or when none can be started.
    Lease Take(const ChildProcess::Stop &stop);
    // Kills every process, also those that decode now, whose decodes then end at once;
    // nothing starts afterwards.
    void End();
    bool Ended() const { return myEnded; }

private:
    Lease lend(std::unique_ptr<DecoderProcess> process);
    void giveBack(std::unique_ptr<DecoderProcess> process);
    Lease started(const ChildProcess::Stop &stop);

    const int myMost;
    ChildLauncher myLauncher;
    std::mutex myLock;
    std::condition_variable myChange;
    std::vector<std::unique_ptr<DecoderProcess>> myIdle;
    std::vector<DecoderProcess *> myBusy; // lent out, to be killed at the end
    int myRunning = 0; // idle, lent out and being started
    std::atomic<bool> myEnded = false;
    std::atomic<bool> myStartFailed = false;
};
