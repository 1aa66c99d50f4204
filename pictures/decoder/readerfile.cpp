/*
 * Caps a QFile at a byte offset, both in the size it reports and in the bytes its reads give.
 */
#include "pictures/decoder/readerfile.h"

#include <algorithm>

ReaderFile::ReaderFile(const QString &path, qint64 end)
    : QFile(path)
    , myEnd(end)
{ }

ReaderFile::~ReaderFile() = default;

bool ReaderFile::Open()
{
    return open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 ReaderFile::size() const
{
    const qint64 whole = QFile::size();
    return myEnd >= 0 ? std::min(whole, myEnd) : whole;
}

qint64 ReaderFile::readData(char *data, qint64 maxSize)
{
    // With an end of 100 and the position at 90, a read of 64 becomes 10.
    if (myEnd >= 0)
        maxSize = std::clamp<qint64>(myEnd - pos(), 0, maxSize);
    return maxSize == 0 ? 0 : QFile::readData(data, maxSize);
}
