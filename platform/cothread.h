#pragma once

#include <chrono>
#include <exception>

#include <QObject>

#include <qcoro/qcorotask.h>

// A cooperative thread of the system: a coroutine on the GUI thread. Other threads and
// the event loop run only where it awaits, so code between two awaits runs whole and
// shared state needs no lock.
//
// The object must outlive its body: an owner deletes it only after Finished (or while it
// is not running).
class CoThread : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CoThread)

public:
    explicit CoThread(QObject *parent = nullptr);
    ~CoThread() override;

    // Starts the body; it runs up to its first await before Start returns. Does nothing
    // while the thread is already running.
    void Start();
    bool IsRunning() const { return myRunning; }

    // Whether the program is ending: a body that loops ends at its next pass.
    static bool Ending();
    // The end of the program's threads, once its event loop has returned and what they await
    // has been cancelled: a coroutine left waiting would never run again nor be freed. Tells
    // every thread that the program is ending and runs the event loop until each has ended,
    // or until the time is up; false when some still run then. Never called from a thread.
    static bool EndAll(std::chrono::milliseconds limit);

Q_SIGNALS:
    // Emitted once at the end of every run, after IsRunning has turned false.
    void Finished();

protected:
    // The thread's body.
    virtual QCoro::Task<> Run() = 0;
    // Receives an exception that escaped Run, before Finished; by default it is reported at
    // once as a failure that nothing handled (platform/unhandledfailure.h). The body has
    // unwound by then, so a handler that shows a message runs no nested loop inside it.
    virtual void UnhandledException(std::exception_ptr exception);

private:
    QCoro::Task<> execute();

    bool myRunning = false;
};

// Lets every other thread and the pending events run once, then resumes.
QCoro::Task<> yieldNow();

// Sleeps for the duration while the other threads run.
QCoro::Task<> sleepFor(std::chrono::milliseconds duration);
