#include <gtest/gtest.h>

#include "crawler/linkresolution.h"
#include "tests/support/qtprinters.h"

using namespace LinkResolution;

namespace {

// A host of three labels and a page in its folder "a".
const QString P = QStringLiteral("http://w.d.t");
const QString page = P + "/a/p.html";

struct Case
{
    QString input;
    QString expected;
};

struct CombinedCase
{
    QString page;
    QString link;
    QString expected;
};

} // namespace

TEST(LinkResolution, BaseLinkIsTheFolderOfThePage)
{
    const Case cases[] = {
        { page, P + "/a/" },
        { P + "/a/", P + "/a/" },
        { P + "/a", P + "/" },
        { P, P + "/" },
        { P + "/a/p.php?x=b/c", P + "/a/" },
        { P + "?x=1", P + "/" },
        { P + "/a/p.html#top", P + "/a/" },
        { "no slash at all", "/" },
        { "", "/" },
        { "?only=query/with/slashes", "/" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(GetBaseLink(c.input), c.expected) << c.input.toStdString();
}

TEST(LinkResolution, CombinedLinkIsAbsoluteAgainstThePage)
{
    const QString Q = QStringLiteral("http://k.e.t");
    const QString relay = QStringLiteral("go.php?to=http://k.e.t/x.jpg");
    const CombinedCase cases[] = {
        { page, "q.jpg", P + "/a/q.jpg" },
        { page, "img/q.jpg", P + "/a/img/q.jpg" },
        { page, "/img/q.jpg", P + "/img/q.jpg" },
        { page, "./q.jpg", P + "/a/q.jpg" },
        { page, "../q.jpg", P + "/q.jpg" },
        { page, "q.html#part", P + "/a/q.html#part" },
        { page, "", P + "/a/" },
        { page, "//k.e.t/q.jpg", P + "//k.e.t/q.jpg" },
        { page, Q + "/x/q.jpg", Q + "/x/q.jpg" },
        { page, "mailto:me@w.d.t", "mailto:me@w.d.t" },
        { page, "MAILTO:me@w.d.t", "MAILTO:me@w.d.t" },
        { page, "javascript:go('/./')", "javascript:go('/')" },
        { page, relay, relay },
        { P, "q.jpg", P + "/q.jpg" },
        { P, "/q.jpg", P + "/q.jpg" },
        { "https://w.d.t/a/p.html", "/q.jpg", P + "/q.jpg" },
        { page, "http:///q.jpg", "http://q.jpg" },
        { page, "http:////q.jpg", "http:///q.jpg" },
        { page, "x/././y.jpg", P + "/a/x/y.jpg" },
        { P + "/a/b/c.html", "../../../q.jpg", P + "/q.jpg" },
        { page, "/img/../q.jpg?from=../x#../y", P + "/q.jpg?from=../x#../y" },
        { P + "/a/b/", "..", P + "/a/" },
        { page, "a b &amp; c.jpg", P + "/a/a b &amp; c.jpg" },
    };
    for (const CombinedCase &c : cases)
        EXPECT_EQ(GetCombinedLink(c.page, c.link), c.expected)
            << c.page.toStdString() << " + " << c.link.toStdString();
}

// Every spelling of one file gives one link; a link without dot segments stays as written.
TEST(LinkResolution, DotSegmentsAreRemovedAsABrowserRemovesThem)
{
    const Case cases[] = {
        { P + "/a/b/../c.jpg", P + "/a/c.jpg" },
        { P + "/a/./b/./c", P + "/a/b/c" },
        { P + "/../../x.jpg", P + "/x.jpg" },
        { P + "/a/..", P + "/" },
        { P + "/a/.", P + "/a/" },
        { P + "/a/%2E%2e/b", P + "/b" },
        { P + "/a/.%2e/b/%2e/c", P + "/b/c" },
        { P + "/a//../b", P + "/a/b" },
        { P + "/a/b/../c?x=../y#../z", P + "/a/c?x=../y#../z" },
        { "HTTP://User@W.D.T:81/a b/../c%20d.jpg", "HTTP://User@W.D.T:81/c%20d.jpg" },
        { P + "/a..b/...c/.hidden/%2e%2e%2e/", P + "/a..b/...c/.hidden/%2e%2e%2e/" },
        { P + "?x=/../y", P + "?x=/../y" },
        { P + "//k.e.t/q.jpg", P + "//k.e.t/q.jpg" },
        { "go.php?to=http://k.e.t/a/../b", "go.php?to=http://k.e.t/a/../b" },
        { "mailto:a/../b", "mailto:a/../b" },
        { "", "" },
    };
    for (const Case &c : cases)
        EXPECT_EQ(WithoutDotSegments(c.input), c.expected) << c.input.toStdString();
}

TEST(LinkResolution, HostAndDomainAreWhatAURLParserReads)
{
    struct HostCase
    {
        QString link;
        QString host;
        QString domain;
    };
    const HostCase cases[] = {
        { page, "w.d.t", "d.t" },
        { P, "w.d.t", "d.t" },
        { "http://d.t/", "d.t", "d.t" },
        { "http://w.d.t:8080/a", "w.d.t:8080", "d.t:8080" },
        { "http://10.0.0.1/", "10.0.0.1", "0.1" },
        { "http://h/", "h", "" },
        { "http://user@W.D.T/", "user@w.d.t", "d.t" },
        // Query, fragment and user information never lend the host their labels.
        { "http://127.0.0.2:81?x.0.1:81", "127.0.0.2:81", "0.2:81" },
        { "http://127.0.0.2:81#x.0.1:81", "127.0.0.2:81", "0.2:81" },
        { "http://h:81?to=.d.t:81/q.jpg", "h:81", "" },
        { "http://k.e.t?to=http://w.d.t/", "k.e.t", "e.t" },
        { "http://w.d.t:81@k.e.t/", "w.d.t:81@k.e.t", "e.t" },
        { "http:k.e.t/?to=http://w.d.t/", "", "" },
        // Other spellings of one address are one host.
        { "http://127.1:81/", "127.0.0.1:81", "0.1:81" },
        { "http://127.000.0.1:81/", "127.0.0.1:81", "0.1:81" },
        { "w.d.t/a", "", "" },
        { "http://a b.d.t/", "", "" },
        { "", "", "" },
        { "://", "", "" },
        { "x", "", "" },
    };
    for (const HostCase &c : cases) {
        EXPECT_EQ(GetHostFromURL(c.link), c.host) << c.link.toStdString();
        EXPECT_EQ(GetDomainFromURL(c.link), c.domain) << c.link.toStdString();
    }
}
