#include "platform/dictionary.h"

#include "platform/exceptions.h"

Value Dictionary::Lookup(const Value &key) const
{
    const auto found = myIndex.constFind(key);
    if (found == myIndex.cend())
        throw KeyNotFoundException(QStringLiteral("Key not found: ") + key.StringValue());
    return myEntries.at(*found).value;
}

Value Dictionary::Lookup(const Value &key, const Value &fallback) const
{
    const auto found = myIndex.constFind(key);
    return found == myIndex.cend() ? fallback : myEntries.at(*found).value;
}

void Dictionary::SetValue(const Value &key, const Value &value)
{
    const auto found = myIndex.constFind(key);
    if (found != myIndex.cend()) {
        myEntries[*found].value = value;
        return;
    }
    myIndex.insert(key, myEntries.size());
    myEntries.append(Entry { key, value });
}

void Dictionary::Remove(const Value &key)
{
    const auto found = myIndex.constFind(key);
    if (found == myIndex.cend())
        throw KeyNotFoundException(QStringLiteral("Key not found: ") + key.StringValue());
    const qsizetype index = *found;
    myIndex.erase(found);
    myEntries.removeAt(index);
    for (auto it = myIndex.begin(); it != myIndex.end(); ++it) {
        if (*it > index)
            --*it;
    }
}

void Dictionary::Clear()
{
    myEntries.clear();
    myIndex.clear();
}

const Dictionary::Entry &Dictionary::entryAt(qsizetype index) const
{
    if (index < 0 || index >= myEntries.size())
        throw OutOfBoundsException(QStringLiteral("Dictionary index out of bounds"));
    return myEntries.at(index);
}

Value Dictionary::Key(qsizetype index) const
{
    return entryAt(index).key;
}

Value Dictionary::ValueAt(qsizetype index) const
{
    return entryAt(index).value;
}
