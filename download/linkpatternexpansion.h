#pragma once

#include <QString>
#include <QStringList>

// Expands a link pattern into the concrete links it describes. "%1d" to "%5d" stand for
// that many decimal digits, "%1c" to "%4c" for that many letters (a to z, A to Z); every
// other text, look-alikes such as %1D, %6d or %20 included, stays as it is.
//
// The links come out in the order of the waiting stack: workers take the last one first,
// so "%1d" is fetched 0 to 9 and "%1c" A to Z, then z down to a.
class LinkPatternExpansion final
{
public:
    static constexpr qsizetype DefaultLimit = 1'000'000;

    struct Result
    {
        QStringList links; // empty when refused
        bool refused = false;
        QString message; // why it was refused
    };

    // Refuses a pattern that gives more than `limit` links, without giving any of them.
    static Result Expand(const QString &pattern, qsizetype limit = DefaultLimit);

private:
    explicit LinkPatternExpansion(qsizetype limit)
        : myLimit(limit)
    { }

    // Handles the first kind of placeholder in the fixed order and recurses; false once
    // the limit is passed.
    bool RealEvalMatchURL(const QString &link);
    bool expandEach(const QString &link, const QString &placeholder, const QString &values);
    bool push(const QString &link);

    const qsizetype myLimit;
    QStringList myLinks;
};
