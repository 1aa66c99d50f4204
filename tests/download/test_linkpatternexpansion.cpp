#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

#include "download/linkpatternexpansion.h"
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
