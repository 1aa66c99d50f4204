#pragma once

#include <utility>

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

// The headers of an HTTP answer in the order they arrived. Names compare without regard to
// case, as HTTP has it.
class HttpHeaders
{
public:
    using Pair = std::pair<QByteArray, QByteArray>;

    HttpHeaders() = default;
    explicit HttpHeaders(QList<Pair> pairs)
        : myPairs(std::move(pairs))
    { }

    // The value of the named header as text; empty when the answer has none.
    QString Value(QByteArrayView name) const;
    // The same as it arrived.
    QByteArray rawValue(QByteArrayView name) const;
    bool contains(QByteArrayView name) const;
    const QList<Pair> &pairs() const { return myPairs; }

private:
    const Pair *find(QByteArrayView name) const;

    QList<Pair> myPairs;
};
