/*
 * Looks up headers through one linear search that the value readers and contains share; when a
 * name repeats, the first to arrive wins.
 */
#include "platform/httpheaders.h"

#include <algorithm>

QString HttpHeaders::Value(QByteArrayView name) const
{
    // Each byte becomes one character, so UTF-8 values are not decoded.
    return QString::fromLatin1(rawValue(name));
}

QByteArray HttpHeaders::rawValue(QByteArrayView name) const
{
    const Pair *pair = find(name);
    return pair ? pair->second : QByteArray();
}

bool HttpHeaders::contains(QByteArrayView name) const
{
    return find(name) != nullptr;
}

const HttpHeaders::Pair *HttpHeaders::find(QByteArrayView name) const
{
    const auto found = std::find_if(myPairs.begin(), myPairs.end(),
        [name](const Pair &pair) { return pair.first.compare(name, Qt::CaseInsensitive) == 0; });
    return found == myPairs.end() ? nullptr : &*found;
}
