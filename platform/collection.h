#pragma once

#include <QList>

#include "platform/value.h"

// An ordered container of values numbered from 1, as its users count.
class Collection final : public Object
{
public:
    Collection() = default;

    qsizetype Count() const { return myItems.size(); }
    void Add(const Value &value) { myItems.append(value); }
    // The item at a 1-based position; throws OutOfBoundsException outside 1 to Count().
    Value Item(qsizetype position) const;
    void Remove(qsizetype position);

private:
    void check(qsizetype position) const;

    QList<Value> myItems;
};
