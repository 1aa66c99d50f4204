/*
 * Checks how a pattern such as "p%3d.jpg" becomes a list of links and how the waiting stack hands
 * them out. Expand returns the links in stack order, so the tests reverse them to see the order of
 * fetching, while an expansion object gives them one by one in fetching order through TakeNext. A
 * pattern past the limit on links or on characters is refused as a whole. A plain recursive
 * expansion is the reference for the lazy one, and the stack tests mix patterns with single links.
 */
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include "download/linkpatternexpansion.h"
#include "download/waitingstack.h"
#include "tests/support/qtprinters.h"

namespace {

// Workers take the last link first, so the order of fetching is the stack read backwards.
QStringList fetchOrder(QStringList stack)
{
    std::reverse(stack.begin(), stack.end());
    return stack;
}

} // namespace

TEST(LinkPatternExpansion, CountsAndOrderOfFetching)
{
    struct Case
    {
        QString pattern;
        qsizetype count;
        QStringList firstFetched;
        QString lastFetched;
    };
    // A digit place has 10 values and a letter place 52, and the counts multiply: "%2c" gives 52 *
    // 52 = 2704 links, "shot_%1c%1d.png" 52 * 10 = 520.
    const Case cases[] = {
        { "http://h/a.jpg", 1, { "http://h/a.jpg" }, "http://h/a.jpg" },
        { "p%1d.jpg", 10, { "p0.jpg", "p1.jpg", "p2.jpg" }, "p9.jpg" },
        { "p%3d.jpg", 1000, { "p000.jpg", "p001.jpg" }, "p999.jpg" },
        { "%4d", 10000, { "0000", "0001" }, "9999" },
        { "p%1c", 52, { "pA", "pB" }, "pa" },
        { "%2c", 2704, { "AA", "AB" }, "aa" },
        { "%2d/%2d", 10000, { "00/00", "00/01" }, "99/99" },
        // The one-place form is expanded first, so it varies slowest though it stands last.
        { "x%2d%1d", 1000, { "x000", "x010", "x020" }, "x999" },
        // Digits go before letters wherever they stand.
        { "shot_%1c%1d.png", 520, { "shot_A0.png", "shot_B0.png" }, "shot_a9.png" },
        // Look-alikes are plain text.
        { "%6d%5c%0d%1D%1C%20%2C%3D%", 1, { "%6d%5c%0d%1D%1C%20%2C%3D%" },
            "%6d%5c%0d%1D%1C%20%2C%3D%" },
        { "a%3Db%1d", 10, { "a%3Db0" }, "a%3Db9" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern.toStdString());
        const LinkPatternExpansion::Result result = LinkPatternExpansion::Expand(c.pattern);
        ASSERT_FALSE(result.refused);
        ASSERT_EQ(result.links.size(), c.count);
        const QStringList order = fetchOrder(result.links);
        EXPECT_EQ(order.mid(0, c.firstFetched.size()), c.firstFetched);
        EXPECT_EQ(order.last(), c.lastFetched);
        EXPECT_EQ(QSet<QString>(order.begin(), order.end()).size(), c.count) << "no link twice";
    }
}

TEST(LinkPatternExpansion, LettersRunUpperCaseAscendingThenLowerCaseDescending)
{
    const QStringList order = fetchOrder(LinkPatternExpansion::Expand("%1c").links);
    EXPECT_EQ(order.join(QString()),
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZzyxwvutsrqponmlkjihgfedcba"));
}

TEST(LinkPatternExpansion, ExpandsPlaceholdersFormedBySubstitution)
{
    // The letter d makes "%1dc" (ten links), the letter c makes "%1cc" (52): 50 + 10 + 52.
    const QStringList links = LinkPatternExpansion::Expand("%1%1cc").links;
    EXPECT_EQ(links.size(), 112);
    // "%1ac" and "%1Zc" are finished links, since a and Z form no placeholder; "0c" and "9c" come
    // from "%1dc", "ac" and "Zc" from "%1cc".
    for (const char *expected : { "%1ac", "%1Zc", "0c", "9c", "ac", "Zc" })
        EXPECT_TRUE(links.contains(expected)) << expected;
    EXPECT_FALSE(links.contains("%1dc"));
    EXPECT_FALSE(links.contains("%1cc"));
}

TEST(LinkPatternExpansion, RefusesMoreLinksThanTheLimitAndGivesNone)
{
    struct Case
    {
        QString pattern;
        qsizetype limit;
        bool refused;
    };
    // The limit is inclusive: "p%3d" gives 1000 links and passes at 1000 but not at 999. The last
    // pattern would give 10 to the power 100,000 links, more than qsizetype can hold, and must
    // still come out as refused.
    const Case cases[] = {
        { "p%3d", 1000, false },
        { "p%3d", 999, true },
        // Formed placeholders count: 112 links although the pattern shows one "%1c".
        { "%1%1cc", 112, false },
        { "%1%1cc", 111, true },
        { "%4c", LinkPatternExpansion::DefaultLimit, true },
        { "%5d%2d", LinkPatternExpansion::DefaultLimit, true },
        // The digit 4 forms "%4c": over seven million links.
        { "%%1dc", 10000, true },
        { QString("%1d").repeated(100000), LinkPatternExpansion::DefaultLimit, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern.left(40).toStdString() + " limit " + std::to_string(c.limit));
        const LinkPatternExpansion::Result result
            = LinkPatternExpansion::Expand(c.pattern, c.limit);
        EXPECT_EQ(result.refused, c.refused);
        if (c.refused) {
            EXPECT_TRUE(result.links.isEmpty());
            EXPECT_FALSE(result.message.isEmpty());
        }
    }
    EXPECT_EQ(LinkPatternExpansion::Expand("%4c").message,
        "The link pattern gives more than 1,000,000 links. Please use fewer placeholders.");
}

namespace {

// The expansion done the plain way, one recursion per placeholder and every link kept: the
// reference that the lazy expansion must agree with, link for link. False past `most` links.
bool pushAll(const QString &link, QStringList &stack, qsizetype most)
{
    // Each string is in push order, the reverse of fetching: 0 and A are pushed last and so taken
    // first.
    const QString values[] = { "9876543210", "abcdefghijklmnopqrstuvwxyzZYXWVUTSRQPONMLKJIHGFEDCBA" };
    const char letters[] = { 'd', 'c' };
    const int widest[] = { 5, 4 };
    // Digits are used up before letters are looked at, and the one-place form goes before the
    // wider ones. In "x%2d%1d" the last digit is therefore set by the outermost loop, which gives
    // x000, x010, x020 when read backwards.
    for (int kind = 0; kind < 2; ++kind) {
        const QString one = QString("%1") + letters[kind];
        if (const qsizetype at = link.indexOf(one); at >= 0) {
            for (const QChar value : values[kind]) {
                // The recursion scans the new link from its start, so a placeholder formed by the
                // value and its neighbours is found too. A false result ends the loops of the
                // callers as well.
                if (!pushAll(QString(link).replace(at, 3, value), stack, most))
                    return false;
            }
            return true;
        }
        // A wide form is only rewritten here, "%3d" as "%1d%1d%1d", and the next call expands it.
        // Widths past 5 for digits or 4 for letters stay plain text.
        for (int places = 2; places <= widest[kind]; ++places) {
            const QString wide = "%" + QString::number(places) + letters[kind];
            if (link.contains(wide))
                return pushAll(QString(link).replace(wide, one.repeated(places)), stack, most);
        }
    }
    stack.append(link);
    return stack.size() <= most;
}

// Takes the expansion by value because reading uses it up: TakeNext lowers Remaining until the
// loop ends.
QStringList lazyFetchOrder(LinkPatternExpansion expansion)
{
    QStringList order;
    while (expansion.Remaining() > 0)
        order.append(expansion.TakeNext());
    EXPECT_EQ(expansion.TakeNext(), "") << "nothing after the last link";
    return order;
}

} // namespace

// The count is worked out without making the links; where a value may join the text
// around it to form a new placeholder, it must still come out exact.
TEST(LinkPatternExpansion, TheLazyLinksAreTheEagerOnesInTheSameOrder)
{
    QStringList patterns = { "http://h/a.jpg", "p%1d", "p%3d.jpg", "%2c", "x%2d%1d",
        "shot_%1c%1d.png", "my%20pic%2d/%1c.jpg", "%1%1cc", "%%1dc", "%%1dd", "%%%1dd",
        "%%1d%1c", "%1c%%1d", "%1%%1dd", "%%%%1d1dd", "%1d%%2d", "a%3Db%1d", "%2%1dc%1d",
        "%%1cd%1d", "%1c%1c%1d", "%%%%%" };
    // Short patterns over the characters that placeholders are made of, from a fixed seed.
    const QString alphabet = "%%%1235cdx";
    quint32 seed = 13;
    for (int i = 0; i < 300; ++i) {
        QString pattern;
        for (int length = 0; length < 9; ++length) {
            // Unsigned arithmetic wraps at 32 bits, so the sequence is the same on each run. The
            // index comes from the upper bits, as the low bits of such a generator repeat after a
            // short cycle.
            seed = seed * 1103515245 + 12345;
            pattern += alphabet[(seed >> 16) % alphabet.size()];
        }
        patterns << pattern;
    }
    for (const QString &pattern : patterns) {
        SCOPED_TRACE(pattern.toStdString());
        constexpr qsizetype most = 3'000;
        LinkPatternExpansion expansion(pattern, most);
        QStringList eager;
        // Past 3,000 links the reference gives up with an incomplete stack, so all that can be
        // compared is that the lazy expansion refuses as well.
        if (!pushAll(pattern, eager, most)) {
            EXPECT_TRUE(expansion.Refused());
            continue;
        }
        ASSERT_FALSE(expansion.Refused());
        EXPECT_EQ(expansion.Remaining(), eager.size());
        const QStringList lazy = lazyFetchOrder(std::move(expansion));
        const QStringList expected = fetchOrder(eager);
        // Equal sizes are required first, because mismatch walks expected without knowing its end.
        // The iterators are dereferenced only for a failure message, when differ.first is not the
        // end.
        ASSERT_EQ(lazy.size(), expected.size());
        const auto differ = std::mismatch(lazy.begin(), lazy.end(), expected.begin());
        EXPECT_TRUE(differ.first == lazy.end())
            << "link " << differ.first - lazy.begin() << " is " << differ.first->toStdString()
            << ", not " << differ.second->toStdString();
    }
}

TEST(LinkPatternExpansion, RefusesALongLinkWithManyPlaceholders)
{
    // A million links of 2,000 characters each.
    const QString longLink = "http://h/" + QString(2000, 'x') + "%3d%3d.jpg";
    // Exactly 1,000,000 links are still within the link limit, so it is the length that refuses
    // this one: some 2,000 characters times a million is about ten times the 200,000,000 allowed.
    const LinkPatternExpansion refused(longLink);
    EXPECT_TRUE(refused.Refused());
    EXPECT_EQ(refused.Remaining(), 0);
    EXPECT_EQ(refused.Message(),
        "The link pattern gives more than 200,000,000 characters of links. Please use a "
        "shorter link or fewer placeholders.");

    struct Case
    {
        QString pattern;
        qsizetype characterLimit;
        bool refused;
    };
    // The limit counts the characters of the finished links and is inclusive: "%5d" gives 100,000
    // links of 5 characters, 500,000 in all, and the last pattern 10 links of 301, so 3,010.
    const Case cases[] = {
        { "p%1d", 20, false }, // ten links of two characters
        { "p%1d", 19, true },
        // "%5d" gives links longer than the pattern.
        { "%5d", 500'000, false },
        { "%5d", 499'999, true },
        { "%1d" + QString(300, 'x'), 3'010, false },
        { "%1d" + QString(300, 'x'), 3'009, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pattern.left(20).toStdString() + " " + std::to_string(c.characterLimit));
        const LinkPatternExpansion expansion(
            c.pattern, LinkPatternExpansion::DefaultLimit, c.characterLimit);
        EXPECT_EQ(expansion.Refused(), c.refused);
        EXPECT_EQ(expansion.Message().contains("characters of links"), c.refused);
    }
}

TEST(WaitingStack, HandsOutThePatternsAndLinksLastPushedFirstAndCountsThemAll)
{
    WaitingStack stack;
    stack.Push("first");
    stack.Push(LinkPatternExpansion("a%1d"));
    stack.Push("b");
    stack.Push(LinkPatternExpansion("c%2c"));
    EXPECT_EQ(stack.Size(), 1 + 10 + 1 + 2704);

    QStringList taken;
    while (!stack.IsEmpty())
        taken.append(stack.TakeLast());
    EXPECT_EQ(taken.size(), 2716);
    EXPECT_EQ(taken.mid(0, 2), QStringList({ "cAA", "cAB" }));
    // The 2,704 links of the top pattern fill places 0 to 2703, so this slice starts at its last
    // link and crosses the single "b" into "a%1d".
    EXPECT_EQ(taken.mid(2703, 5), QStringList({ "caa", "b", "a0", "a1", "a2" }));
    EXPECT_EQ(taken.last(), "first");
    EXPECT_EQ(stack.TakeLast(), "");
    EXPECT_EQ(stack.Size(), 0);
}

TEST(WaitingStack, ClearEmptiesAPatternPartlyTaken)
{
    WaitingStack stack;
    stack.Push(LinkPatternExpansion("%3d%3d"));
    EXPECT_EQ(stack.Size(), 1'000'000);
    EXPECT_EQ(stack.TakeLast(), "000000");
    EXPECT_EQ(stack.TakeLast(), "000001");
    EXPECT_EQ(stack.Size(), 999'998);
    // Clear must also drop the 999,998 links left in the pattern already being handed out, and the
    // stack must take new links afterwards.
    stack.Clear();
    EXPECT_TRUE(stack.IsEmpty());
    EXPECT_EQ(stack.TakeLast(), "");
    stack.Push("x");
    EXPECT_EQ(stack.Size(), 1);
}
