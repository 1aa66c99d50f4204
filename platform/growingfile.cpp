#include "platform/growingfile.h"

#include <algorithm>

GrowingFile::GrowingFile(const QString &path, std::shared_ptr<FileGrowth> growth)
    : myFile(path)
    , myGrowth(std::move(growth))
{ }

GrowingFile::~GrowingFile() = default;

bool GrowingFile::open(OpenMode mode)
{
    if ((mode & ReadWrite) != ReadOnly || !myFile.open(ReadOnly | Unbuffered))
        return false;
    myTaken = 0;
    return QIODevice::open(mode);
}

void GrowingFile::close()
{
    QIODevice::close();
    myFile.close();
}

qint64 GrowingFile::bytesAvailable() const
{
    return QIODevice::bytesAvailable() + myGrowth->Written() - myTaken;
}

bool GrowingFile::atEnd() const
{
    // Asked first: once the writing has ended, what it wrote is final.
    return myGrowth->Ended() && bytesAvailable() == 0;
}

qint64 GrowingFile::readData(char *data, qint64 maxSize)
{
    if (maxSize <= 0)
        return 0;
    // A read waits until it can be filled, so that a look at the first bytes sees them all.
    const qint64 ready = myGrowth->WaitFor(myTaken + maxSize) - myTaken;
    if (ready <= 0)
        return -1;
    const qint64 got = myFile.read(data, std::min(maxSize, ready));
    if (got > 0)
        myTaken += got;
    return got;
}

qint64 GrowingFile::writeData(const char *, qint64)
{
    return -1;
}
