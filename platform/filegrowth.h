#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>

#include <QtGlobal>

// How far a file being written has come, for a reader on another thread that follows it:
// the writer tells of each piece it has written and of the end; the reader waits for more.
class FileGrowth final
{
public:
    // Writer: size more bytes are in the file.
    void Grew(qint64 size);
    // Writer: nothing more will be written.
    void End();

    // Runs the action once, when the file first holds size bytes or the writing has ended:
    // on the writing thread, or at once on this one when that has happened already.
    void WhenGrown(qint64 size, std::function<void()> action);

    // Reader: waits until the file holds size bytes or the writing has ended; returns the
    // bytes written so far.
    qint64 WaitFor(qint64 size);
    // Reader, without waiting: the bytes written so far, and whether that is all.
    qint64 Written() const;
    bool Ended() const;

private:
    mutable std::mutex myLock;
    std::condition_variable myChange;
    qint64 myWritten = 0;
    bool myEnded = false;
    qint64 myActionSize = 0;
    std::function<void()> myAction; // empty once it has run

    // Makes the update under the lock, wakes the readers and runs the action when due.
    void change(const std::function<void()> &update);
    // Under the lock: the action, taken, when its time has come.
    std::function<void()> dueAction();
};
