#include "platform/filegrowth.h"

#include <utility>

void FileGrowth::Grew(qint64 size)
{
    change([this, size] { myWritten += size; });
}

void FileGrowth::End()
{
    change([this] { myEnded = true; });
}

void FileGrowth::WhenGrown(qint64 size, std::function<void()> action)
{
    change([this, size, &action] {
        myActionSize = size;
        myAction = std::move(action);
    });
}

// The action runs outside the lock, since it may take locks of its own.
void FileGrowth::change(const std::function<void()> &update)
{
    std::function<void()> action;
    {
        const std::lock_guard lock(myLock);
        update();
        action = dueAction();
    }
    myChange.notify_all();
    if (action)
        action();
}

std::function<void()> FileGrowth::dueAction()
{
    if (!myAction || (myWritten < myActionSize && !myEnded))
        return {};
    return std::exchange(myAction, {});
}

qint64 FileGrowth::WaitFor(qint64 size)
{
    std::unique_lock lock(myLock);
    myChange.wait(lock, [this, size] { return myWritten >= size || myEnded; });
    return myWritten;
}

qint64 FileGrowth::Written() const
{
    const std::lock_guard lock(myLock);
    return myWritten;
}

bool FileGrowth::Ended() const
{
    const std::lock_guard lock(myLock);
    return myEnded;
}
