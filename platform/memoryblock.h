#pragma once

#include <QByteArray>

#include "platform/object.h"

// A block of bytes that a Value can hold by reference.
class MemoryBlock final : public Object
{
public:
    explicit MemoryBlock(QByteArray bytes = {}) : myBytes(std::move(bytes)) { }

    const QByteArray &Bytes() const { return myBytes; }
    void SetBytes(QByteArray bytes) { myBytes = std::move(bytes); }
    qsizetype Size() const { return myBytes.size(); }

private:
    QByteArray myBytes;
};
