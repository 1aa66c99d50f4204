#include "download/linkpatternexpansion.h"

#include <algorithm>
#include <optional>

#include <QLocale>

namespace {

// The values of a one-place placeholder in the order of fetching.
const QString digitValues = QStringLiteral("0123456789");
const QString letterValues = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZzyxwvutsrqponmlkjihgfedcba");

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

// What the expansion does next to a link: nothing (it is a link to fetch), rewrite a wide
// placeholder into one-place ones, or run the first one-place placeholder through its values.
struct Step
{
    enum class Kind { Link, Rewrite, Substitute };
    Kind kind = Kind::Link;
    QString rewritten;
    qsizetype at = -1;
    QStringView values;
};

Step nextStep(const QString &link)
{
    for (const Kind &kind : kinds) {
        const QString one = placeholder(1, kind.letter);
        if (const qsizetype at = link.indexOf(one); at >= 0)
            return { Step::Kind::Substitute, {}, at, kind.values };
        for (int places = 2; places <= kind.widest; ++places) {
            const QString wide = placeholder(places, kind.letter);
            if (link.contains(wide))
                return { Step::Kind::Rewrite, QString(link).replace(wide, one.repeated(places)),
                    -1, {} };
        }
    }
    return {};
}

// Only the first occurrence is replaced at each level, so the leftmost one varies slowest.
QString substituted(const QString &link, qsizetype at, QChar value)
{
    return QString(link).replace(at, 3, value);
}

// A placeholder is "%", a digit 1 to 5 and "c" or "d"; any other character never becomes
// part of one, so it never changes either.
bool mayFormPlaceholder(QChar value)
{
    return (value >= u'1' && value <= u'5') || value == u'c' || value == u'd';
}

// Whether a placeholder may some day start at the "%" at q, judged from the text before
// `at` alone (what stands at or after `at` is still open, and so is a "%" that may turn into
// a value).
bool mayStartPlaceholder(const QString &link, qsizetype q, qsizetype at)
{
    const auto open = [&](qsizetype i) { return i >= at || link[i] == u'%'; };
    if (open(q + 1))
        return true;
    if (link[q + 1] < u'1' || link[q + 1] > u'5')
        return false;
    return open(q + 2) || link[q + 2] == u'c' || link[q + 2] == u'd';
}

// Whether the value put in at `at` can ever join a placeholder with the text before it;
// when it cannot, every value gives the same number of links of the same lengths.
bool valueMayMatter(const QString &link, qsizetype at)
{
    for (qsizetype q = 0; q < at; ++q) {
        if (link[q] == u'%' && mayStartPlaceholder(link, q, at))
            return true;
    }
    return false;
}

// Links and their characters.
struct Tally
{
    qsizetype links = 0;
    qsizetype characters = 0;
};

enum class Bound { None, Links, Characters };

std::optional<Tally> within(Tally tally, Tally most, Bound &passed)
{
    if (tally.links > most.links)
        passed = Bound::Links;
    else if (tally.characters > most.characters)
        passed = Bound::Characters;
    else
        return tally;
    return std::nullopt;
}

std::optional<Tally> count(QString link, Tally most, Bound &passed);

// Counts each value whose text may matter on its own, and the others once for all.
std::optional<Tally> countValues(const QString &link, const Step &step, Tally most, Bound &passed)
{
    // Every value gives at least one link.
    if (step.values.size() > most.links) {
        passed = Bound::Links;
        return std::nullopt;
    }
    Tally total;
    const auto add = [&](QChar value, qsizetype times) {
        const Tally left { (most.links - total.links) / times,
            (most.characters - total.characters) / times };
        const std::optional<Tally> each = count(substituted(link, step.at, value), left, passed);
        if (each) {
            total.links += each->links * times;
            total.characters += each->characters * times;
        }
        return each.has_value();
    };
    if (!valueMayMatter(link, step.at))
        return add(step.values.front(), step.values.size()) ? std::optional(total) : std::nullopt;
    qsizetype alike = 0;
    QChar anyAlike;
    for (const QChar value : step.values) {
        if (!mayFormPlaceholder(value)) {
            ++alike;
            anyAlike = value;
        } else if (!add(value, 1)) {
            return std::nullopt;
        }
    }
    return alike == 0 || add(anyAlike, alike) ? std::optional(total) : std::nullopt;
}

// The links that the link gives, or nothing once they pass `most`. The budget shrinks with
// every level, which also bounds the depth of the recursion.
std::optional<Tally> count(QString link, Tally most, Bound &passed)
{
    for (;;) {
        Step step = nextStep(link);
        switch (step.kind) {
        case Step::Kind::Link:
            return within({ 1, link.size() }, most, passed);
        case Step::Kind::Rewrite:
            link = std::move(step.rewritten);
            break;
        case Step::Kind::Substitute:
            return countValues(link, step, most, passed);
        }
    }
}

QString refusal(Bound passed, qsizetype limit, qsizetype characterLimit)
{
    const QLocale english(QLocale::English);
    if (passed == Bound::Links)
        return QStringLiteral(
            "The link pattern gives more than %1 links. Please use fewer placeholders.")
            .arg(english.toString(limit));
    return QStringLiteral("The link pattern gives more than %1 characters of links. Please use "
                          "a shorter link or fewer placeholders.")
        .arg(english.toString(characterLimit));
}

} // namespace

LinkPatternExpansion::LinkPatternExpansion(
    const QString &pattern, qsizetype limit, qsizetype characterLimit)
{
    Bound passed = Bound::None;
    const std::optional<Tally> tally = count(pattern, { limit, characterLimit }, passed);
    if (!tally) {
        myMessage = refusal(passed, limit, characterLimit);
        return;
    }
    myRemaining = tally->links;
    descend(pattern);
}

LinkPatternExpansion::Result LinkPatternExpansion::Expand(const QString &pattern, qsizetype limit)
{
    LinkPatternExpansion expansion(pattern, limit);
    Result result { {}, expansion.Refused(), expansion.Message() };
    result.links.reserve(expansion.Remaining());
    while (expansion.Remaining() > 0)
        result.links.append(expansion.TakeNext());
    std::reverse(result.links.begin(), result.links.end());
    return result;
}

QString LinkPatternExpansion::TakeNext()
{
    if (myRemaining == 0)
        return {};
    QString link = std::move(myNext);
    if (--myRemaining == 0)
        return link;
    while (myLevels.back().next + 1 == myLevels.back().values.size())
        myLevels.pop_back();
    Level &level = myLevels.back();
    ++level.next;
    descend(substituted(level.link, level.at, level.values[level.next]));
    return link;
}

void LinkPatternExpansion::descend(QString link)
{
    for (;;) {
        Step step = nextStep(link);
        switch (step.kind) {
        case Step::Kind::Link:
            myNext = std::move(link);
            return;
        case Step::Kind::Rewrite:
            link = std::move(step.rewritten);
            break;
        case Step::Kind::Substitute:
            QString first = substituted(link, step.at, step.values.front());
            myLevels.push_back({ std::move(link), step.at, step.values, 0 });
            link = std::move(first);
            break;
        }
    }
}
