#include "download/linkpatternexpansion.h"

#include <cmath>

#include <QLocale>

namespace {

// The values of a one-place placeholder in the order they are pushed.
const QString digitValues = QStringLiteral("9876543210");
const QString letterValues = QStringLiteral("abcdefghijklmnopqrstuvwxyzZYXWVUTSRQPONMLKJIHGFEDCBA");

struct Kind
{
    char letter;
    int widest;
    const QString &values;
};

// Digits before letters, and within a kind the one-place form before the wider ones.
const Kind kinds[] = { { 'd', 5, digitValues }, { 'c', 4, letterValues } };

QString placeholder(int places, char letter)
{
    return QLatin1Char('%') + QString::number(places) + QLatin1Char(letter);
}

// The links that the placeholders written in the pattern give on their own. Expanding can
// only add placeholders (formed by a substitution with its neighbours), never lose one, so
// the real count is at least this.
double leastCount(const QString &pattern)
{
    double count = 1;
    for (const Kind &kind : kinds) {
        for (int places = 1; places <= kind.widest; ++places) {
            const qsizetype found = pattern.count(placeholder(places, kind.letter));
            count *= std::pow(static_cast<double>(kind.values.size()), places * found);
        }
    }
    return count;
}

} // namespace

LinkPatternExpansion::Result LinkPatternExpansion::Expand(const QString &pattern, qsizetype limit)
{
    // Refusing a pattern that is too large on its face also bounds the recursion depth.
    LinkPatternExpansion expansion(limit);
    if (leastCount(pattern) <= static_cast<double>(limit) && expansion.RealEvalMatchURL(pattern))
        return { std::move(expansion.myLinks), false, {} };
    const QString most = QLocale(QLocale::English).toString(limit);
    return { {}, true,
        QStringLiteral("The link pattern gives more than %1 links. Please use fewer placeholders.")
            .arg(most) };
}

bool LinkPatternExpansion::RealEvalMatchURL(const QString &link)
{
    for (const Kind &kind : kinds) {
        const QString one = placeholder(1, kind.letter);
        if (link.contains(one))
            return expandEach(link, one, kind.values);
        for (int places = 2; places <= kind.widest; ++places) {
            const QString wide = placeholder(places, kind.letter);
            if (link.contains(wide))
                return RealEvalMatchURL(QString(link).replace(wide, one.repeated(places)));
        }
    }
    return push(link);
}

bool LinkPatternExpansion::expandEach(
    const QString &link, const QString &placeholder, const QString &values)
{
    // Only the first occurrence is replaced at each level, so the leftmost one varies slowest.
    const qsizetype at = link.indexOf(placeholder);
    for (const QChar value : values) {
        if (!RealEvalMatchURL(QString(link).replace(at, placeholder.size(), value)))
            return false;
    }
    return true;
}

bool LinkPatternExpansion::push(const QString &link)
{
    myLinks.append(link);
    return myLinks.size() <= myLimit;
}
