#include "platform/filegrowth.h"

void FileGrowth::Grew(qint64 size)
{
    {
        const std::lock_guard lock(myLock);
        myWritten += size;
    }
    myChange.notify_all();
}

void FileGrowth::End()
{
    {
        const std::lock_guard lock(myLock);
        myEnded = true;
    }
    myChange.notify_all();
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
