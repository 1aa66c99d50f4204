#pragma once

#include <memory>
#include <variant>
#include <vector>

#include <QString>

#include "download/linkpatternexpansion.h"

// The links waiting for a worker: pushed at the end, taken from the end. A pattern goes on
// as one entry that makes its links as they are taken, so a large pattern costs no time and
// no memory when it is pushed, and the links come out exactly as if each had been pushed.
class WaitingStack final
{
public:
    void Push(const QString &link);
    // The expansion must not be refused.
    void Push(LinkPatternExpansion expansion);
    // The last link; "" when the stack is empty.
    QString TakeLast();
    void Clear();

    // The links waiting, counting each of a pattern's links not yet taken.
    qsizetype Size() const { return mySize; }
    bool IsEmpty() const { return mySize == 0; }

private:
    std::vector<std::variant<QString, std::unique_ptr<LinkPatternExpansion>>> myEntries;
    qsizetype mySize = 0;
};
