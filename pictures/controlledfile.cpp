#include "pictures/controlledfile.h"

#include <algorithm>

#include "pictures/decodecontrol.h"

ControlledFile::ControlledFile(const QString &path, const DecodeControl &control)
    : QFile(path)
    , myControl(control)
{ }

ControlledFile::~ControlledFile() = default;

bool ControlledFile::Open()
{
    return open(QIODevice::ReadOnly | QIODevice::Unbuffered);
}

qint64 ControlledFile::size() const
{
    const qint64 whole = QFile::size();
    return myEnd >= 0 ? std::min(whole, myEnd) : whole;
}

qint64 ControlledFile::readData(char *data, qint64 maxSize)
{
    if (myControl.ShouldStop())
        return -1;
    if (myEnd >= 0)
        maxSize = std::clamp<qint64>(myEnd - pos(), 0, maxSize);
    return maxSize == 0 ? 0 : QFile::readData(data, maxSize);
}
