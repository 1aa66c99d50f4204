#pragma once

#include <vector>

#include <QString>
#include <QStringList>

// Expands a link pattern into the concrete links it describes. "%1d" to "%5d" stand for
// that many decimal digits, "%1c" to "%4c" for that many letters (a to z, A to Z); every
// other text, look-alikes such as %1D, %6d or %20 included, stays as it is.
//
// The links are made one at a time, in the order of fetching: the waiting stack hands out
// the last pushed link first, so "%1d" is fetched 0 to 9 and "%1c" A to Z, then z down to a.
// Only the count is worked out in advance, without making the links, so a pattern of a
// million links costs a few small strings until its links are taken.
class LinkPatternExpansion final
{
public:
    static constexpr qsizetype DefaultLimit = 1'000'000;
    // The text of all links together, in characters: the count alone does not bound the
    // memory that a long link repeated a million times takes where the links are used.
    static constexpr qsizetype DefaultCharacterLimit = 200'000'000;

    struct Result
    {
        QStringList links; // empty when refused
        bool refused = false;
        QString message; // why it was refused
    };

    // Refuses a pattern that gives more than `limit` links or more than `characterLimit`
    // characters of links; a refused expansion gives no link.
    explicit LinkPatternExpansion(const QString &pattern, qsizetype limit = DefaultLimit,
        qsizetype characterLimit = DefaultCharacterLimit);

    // Every link at once, in the order of the waiting stack (the last is fetched first).
    static Result Expand(const QString &pattern, qsizetype limit = DefaultLimit);

    bool Refused() const { return !myMessage.isEmpty(); }
    QString Message() const { return myMessage; }
    // The links not yet taken.
    qsizetype Remaining() const { return myRemaining; }
    // The next link in the order of fetching; "" once none remains.
    QString TakeNext();

private:
    // A one-place placeholder being run through its values.
    struct Level
    {
        QString link; // with the placeholder still in it
        qsizetype at;
        QStringView values; // in the order of fetching
        qsizetype next;
    };

    // Expands the link with the first value of every placeholder down to one link.
    void descend(QString link);

    std::vector<Level> myLevels;
    QString myNext;
    qsizetype myRemaining = 0;
    QString myMessage;
};
