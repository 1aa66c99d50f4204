#include "crawler/pagebuffer.h"

#include <algorithm>

PageBuffer::PageBuffer(qint64 limit)
    : myLimit(std::max<qint64>(limit, 0))
{ }

qint64 PageBuffer::writeData(const char *data, qint64 length)
{
    const qint64 room = myLimit - buffer().size();
    if (length > room) {
        myFull = true;
        length = std::max<qint64>(room, 0);
    }
    return length > 0 ? QBuffer::writeData(data, length) : 0;
}
