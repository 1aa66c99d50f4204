#pragma once

#include <QHash>
#include <QList>

#include "platform/value.h"

// Maps variant keys to variant values and enumerates them by a 0-based index, in the
// order in which the keys were first added. Setting an existing key keeps its place.
class Dictionary final : public Object
{
public:
    Dictionary() = default;

    qsizetype Count() const { return myEntries.size(); }
    bool HasKey(const Value &key) const { return myIndex.contains(key); }

    // The value under the key; throws KeyNotFoundException when the key is absent.
    Value Lookup(const Value &key) const;
    // The value under the key, or the fallback when the key is absent.
    Value Lookup(const Value &key, const Value &fallback) const;
    void SetValue(const Value &key, const Value &value);
    // Removes the key; throws KeyNotFoundException when the key is absent.
    void Remove(const Value &key);
    void Clear();

    // The key and the value at a 0-based index; throw OutOfBoundsException outside
    // 0 to Count() - 1.
    Value Key(qsizetype index) const;
    Value ValueAt(qsizetype index) const;

private:
    struct Entry
    {
        Value key;
        Value value;
    };
    const Entry &entryAt(qsizetype index) const;

    QList<Entry> myEntries;
    QHash<Value, qsizetype> myIndex;
};
