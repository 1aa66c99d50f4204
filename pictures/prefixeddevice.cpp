/*
 * Hands out the stored bytes, then reads from the other device, which is held by reference and so
 * must outlive this one.
 */
#include "pictures/prefixeddevice.h"

#include <algorithm>
#include <cstring>

PrefixedDevice::PrefixedDevice(QByteArray taken, QIODevice &rest)
    : myTaken(std::move(taken))
    , myRest(rest)
{
    open(QIODevice::ReadOnly);
}

PrefixedDevice::~PrefixedDevice() = default;

qint64 PrefixedDevice::readData(char *data, qint64 maxSize)
{
    const qint64 left = myTaken.size() - myTakenRead;
    if (left <= 0)
        return myRest.read(data, maxSize);
    // May be less than asked for: one call never mixes stored bytes with the device's.
    const qint64 size = std::min(left, maxSize);
    std::memcpy(data, myTaken.constData() + myTakenRead, size_t(size));
    myTakenRead += size;
    return size;
}
