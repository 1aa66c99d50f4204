#include <algorithm>
#include <chrono>

#include <QElapsedTimer>
#include <QTest>

#include <gtest/gtest.h>

#include "crawler/qvlinkfinder.h"
#include "foundation/programuseragent.h"
#include "tests/crawler/crawlerfixture.h"
#include "tests/support/qtprinters.h"
#include "tests/support/recordingprompts.h"
#include "tests/support/runtask.h"
#include "tests/support/testhttpserver.h"

using namespace crawlertest;
using namespace std::chrono_literals;
using testsupport::TestHttpServer;

namespace {

// One crawl against the local server, with a recording window and a recording hand-off.
class Crawl : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVLinkFinder::SetGorvinStarter(
            [this](const QStringList &urls) { handedOver.append(urls); });
        // Short enough that a test that meets one stays fast.
        limits.pageTimeoutSeconds = 2;
        limits.probeTimeoutSeconds = 1;
    }
    void TearDown() override { QVLinkFinder::SetGorvinStarter({}); }

    // An absolute link on another host at the server's port: "127.1.0.1" shares the domain
    // of "127.0.0.1" ("0.1" and the port), "localhost" does not and reaches the server.
    QString at(const char *host, const QString &path) const
    {
        return QStringLiteral("http://%1:%2%3")
            .arg(QLatin1String(host))
            .arg(server.port())
            .arg(path);
    }
    QString link(const QString &path) const { return at("127.0.0.1", path); }

    void page(const QByteArray &path, const QString &html)
    {
        server.route(path).body(html.toUtf8()).header("Content-Type", "text/html");
    }

    void crawl(const QString &start, std::int32_t scope = QVLinkFinder::LocalityStayOnServer)
    {
        finder.SetParentWindow(&window);
        finder.SetInitialURL(start);
        finder.SetLocality(scope);
        finder.SetLimits(limits);
        finder.Start();
        testsupport::runUntil([this] { return !finder.IsRunning(); });
    }

    QStringList requested(const char *method) const
    {
        QStringList targets;
        for (const TestHttpServer::Request &request : server.requests()) {
            if (request.method == method)
                targets.append(QString::fromUtf8(request.target));
        }
        return targets;
    }

    QString counter() const { return window.progress; }

    TestHttpServer server;
    FakeDiscoverWindow window;
    QVLinkFinder::Limits limits;
    QList<QStringList> handedOver;
    QVLinkFinder finder;
};

} // namespace

TEST_F(Crawl, CollectsMediaByNameAndByContentTypeAndFollowsPagesOnce)
{
    const QString https = QStringLiteral("https://127.0.0.1:%1/secure.jpg").arg(server.port());
    const QStringList html = {
        "<html><body background=\"bg.gif\">",
        "<IMG SRC=\"a.jpg\"> <img src=\"/img/b b.png\">",
        "<a href=\"page2.html\">2</a> <a HREF=\"page2.html\">2 again</a> <a href=\"index.html\">",
        "<a href=\"photo.php?id=1\"> <a href=\"gif.php\"> <a href=\"doc\"> <a href=\"list.cgi\">",
        "<a href=\"typed.cgi\"> <a href=\"" + https + "\"> <a href=\"mailto:me@here\">",
        "<a href=\"http:files://w\"> <a href=\"javascript:void(0)\">",
        "<a href=\"" + at("localhost", "/other.jpg") + "\">",
        "<a href=\"" + at("127.1.0.1", "/elsewhere.html") + "\">",
        "<link>feed.png</link> <url>x.jpg</url> <p style='background: url(\"c.tiff\")'>",
        "</body></html>",
    };
    page("/index.html", html.join('\n'));
    page("/page2.html",
        "<img src=\"a.jpg\"><a href=\"./page3.htm\"><img src=\"new.jpeg\">"
        "<a href=\"/index.html\">");
    page("/page3.htm", "nothing here");
    server.route("/photo.php?id=1").header("Content-Type", "image/jpeg");
    server.route("/gif.php").header("Content-Type", "image/gif");
    server.route("/doc").header("Content-Type", "application/pdf");
    page("/list.cgi", "<img src=\"deep.gif\">");
    server.route("/typed.cgi")
        .header("Content-Type", "text/html; charset=utf-8")
        .body("<a href=\"no.jpg\">");
    crawl(link("/index.html"));

    EXPECT_EQ(window.listed,
        QStringList({ link("/a.jpg"), link("/img/b b.png"), link("/bg.gif"),
            link("/photo.php?id=1"), link("/doc"), link("/feed.png"), link("/x.jpg"),
            link("/c.tiff"), link("/new.jpeg"), link("/deep.gif") }));
    // Each page once, breadth-first, though page2.html stood twice in the queue.
    EXPECT_EQ(
        requested("GET"), QStringList({ "/index.html", "/page2.html", "/list.cgi", "/page3.htm" }));
    EXPECT_EQ(requested("HEAD"),
        QStringList({ "/photo.php?id=1", "/gif.php", "/doc", "/list.cgi", "/typed.cgi" }));
    for (const TestHttpServer::Request &request : server.requests())
        EXPECT_EQ(request.header("User-Agent"), ProgramUserAgent());

    const QStringList counts = window.toldOf("progress");
    EXPECT_TRUE(counts.contains("8 3")) << counts.join('\n').toStdString();
    EXPECT_EQ(counter(), "10 0");
    const QStringList current = window.toldOf("current");
    EXPECT_EQ(current.first(), link("/index.html"));
    EXPECT_TRUE(current.contains("URL? http:files://w"));
    EXPECT_EQ(
        window.toldOf("inner").mid(0, 2), QStringList({ "searching", link("/photo.php?id=1") }));
    // Busy from the first page on; the end puts the window back, and the indicator stays off.
    EXPECT_EQ(window.told.first(), "crawling");
    EXPECT_EQ(window.told.mid(window.told.size() - 2), QStringList({ "ended", "idle" }));
    EXPECT_EQ(window.toldOf("ended").size(), 1);
}

TEST_F(Crawl, FollowsAndListsOnlyWhatIsInScope)
{
    // The start host, another host of its domain, and another domain.
    TestHttpServer mate(QHostAddress(QStringLiteral("127.1.0.1")), server.port());
    page("/start.html",
        "<a href=\"/ps.png\"><a href=\"" + at("127.1.0.1", "/pd.png") + "\"><a href=\""
            + at("localhost", "/po.png") + "\"><a href=\"same.html\"><a href=\""
            + at("127.1.0.1", "/domain.html") + "\"><a href=\"" + at("localhost", "/other.html")
            + "\">");
    page("/same.html", "<img src=\"s.jpg\">");
    mate.route("/domain.html").body("<img src=\"d.jpg\">");
    page("/other.html", "<img src=\"o.jpg\">");
    const QString ps = link("/ps.png"), pd = at("127.1.0.1", "/pd.png"),
                  po = at("localhost", "/po.png"), s = link("/s.jpg"),
                  d = at("127.1.0.1", "/d.jpg"), o = at("localhost", "/o.jpg");
    struct Case
    {
        std::int32_t scope;
        QStringList pages; // in the order fetched, the mate's marked
        QStringList media;
    };
    const Case cases[] = {
        { QVLinkFinder::LocalityStayOnServer, { "/start.html", "/same.html" }, { ps, s } },
        { QVLinkFinder::LocalityStayInDomain, { "/start.html", "/same.html", "mate /domain.html" },
            { ps, pd, s, d } },
        { QVLinkFinder::LocalityFollowEachLink,
            { "/start.html", "/same.html", "mate /domain.html", "/other.html" },
            { ps, pd, po, s, d, o } },
        { 0, { "/start.html", "/same.html", "mate /domain.html", "/other.html" },
            { ps, pd, po, s, d, o } },
    };
    QStringList fetched;
    QObject::connect(&server, &TestHttpServer::requestReceived,
        [&] { fetched.append(QString::fromUtf8(server.requests().last().target)); });
    QObject::connect(&mate, &TestHttpServer::requestReceived,
        [&] { fetched.append("mate " + QString::fromUtf8(mate.requests().last().target)); });
    for (const Case &c : cases) {
        SCOPED_TRACE(c.scope);
        window.listed.clear();
        fetched.clear();
        crawl(link("/start.html"), c.scope);
        EXPECT_EQ(fetched, c.pages);
        EXPECT_EQ(window.listed, c.media);
    }
}

// Text after "?" or "#" is never host: such a link on another host stays out of scope, and
// nothing is asked of it.
TEST_F(Crawl, QueryAndFragmentTextNeverCountsAsHost)
{
    const QString port = QString::number(server.port());
    const QStringList tricks = {
        at("localhost", "?x.0.1:" + port),
        at("localhost", "#x.0.1:" + port),
        at("localhost", "?to=.0.1:" + port + "/trick.jpg"),
        at("localhost", "#.0.1:" + port + "/trick.html"),
    };
    QString html;
    for (const QString &trick : tricks)
        html += "<a href=\"" + trick + "\">";
    page("/start.html", html + "<img src=\"" + link("?in=domain") + "\">");
    server.route("/?in=domain").header("Content-Type", "image/png");
    crawl(link("/start.html"), QVLinkFinder::LocalityStayInDomain);

    EXPECT_EQ(window.listed, QStringList({ link("?in=domain") }));
    EXPECT_EQ(requested("GET"), QStringList({ "/start.html" }));
    EXPECT_EQ(requested("HEAD"), QStringList({ "/?in=domain" }));
}

TEST_F(Crawl, StartLinkIsFetchedWhateverItNamesAndAnEmptyOneEndsAtOnce)
{
    server.route("/start.jpg").body("<img src=\"in-a-picture.png\">");
    crawl(link("/start.jpg"));
    EXPECT_EQ(window.listed, QStringList({ link("/in-a-picture.png") }));

    window.listed.clear();
    window.told.clear();
    crawl(QString());
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(window.listed.isEmpty());
    EXPECT_EQ(counter(), "0 0");
    EXPECT_EQ(window.told.last(), "idle");
    EXPECT_EQ(window.toldOf("ended").size(), 1);
}

// A link with a stray "%" goes out as typed, the lone "%" encoded once, whether it is the
// start link or one found on a page.
TEST_F(Crawl, LinksWithAStrayPercentAreRequestedAsTyped)
{
    page("/my%20start%25.html", "<a href=\"next%20page%.html\">x</a><a href=\"odd%\">y</a>");
    crawl(link("/my%20start%.html"));
    EXPECT_EQ(requested("GET"), QStringList({ "/my%20start%25.html", "/next%20page%25.html" }));
    EXPECT_EQ(requested("HEAD"), QStringList({ "/odd%25" }));
}

TEST_F(Crawl, AStopDropsTheRestOfThePageAndEndsTheCrawl)
{
    QString html;
    for (int i = 0; i < 20; ++i)
        html += QStringLiteral("<img src=\"p%1.png\"><a href=\"page%1.html\">").arg(i);
    page("/index.html", html);
    window.onAdd = [this] { finder.DoTerminate(); };
    crawl(link("/index.html"));

    EXPECT_EQ(window.listed, QStringList({ link("/p0.png") }));
    EXPECT_EQ(requested("GET"), QStringList({ "/index.html" }));
    EXPECT_EQ(counter(), "1 0");
    EXPECT_EQ(window.told.mid(window.told.size() - 2), QStringList({ "ended", "idle" }));
}

// Found links go to a new main window, blanks as "%20"; nothing goes when none was found.
TEST_F(Crawl, HandsTheFoundLinksOverAsOftenAsAsked)
{
    finder.MoveToGorvin();
    EXPECT_TRUE(handedOver.isEmpty());

    page("/index.html", "<img src=\"a b.jpg\"><img src=\"c.png\">");
    crawl(link("/index.html"));
    finder.MoveToGorvin();
    finder.MoveToGorvin();
    const QStringList links = { link("/a%20b.jpg"), link("/c.png") };
    EXPECT_EQ(handedOver, QList<QStringList>({ links, links }));
    EXPECT_EQ(window.listed.first(), link("/a b.jpg"));

    // Without a main window to open, the hand-off only beeps.
    QVLinkFinder::SetGorvinStarter({});
    RecordingPrompts prompts;
    finder.MoveToGorvin();
    EXPECT_EQ(prompts.log, QStringList({ "Beep" }));
}

TEST_F(Crawl, HostileTextYieldsExactlyItsWellFormedLinks)
{
    QByteArray body
        = QStringLiteral("\u0130\u0130\u0130 <img src=\"after-capital-i.png\">").toUtf8();
    body += QByteArray("\0\xff\xfe binary <a href=\"", 20) + "bin.gif\">";
    body += "<a href=\"\"> <link></link> <url>unclosed.jpg";
    body += "<a href=\"ftp://127.0.0.1/f.jpg\"> <img src=\"file:///etc/passwd.png\">";
    body += "<a href=\"unclosed.png";
    server.route("/index.html").body(body);
    server.route("/").header("Content-Type", "text/html").body("<img src=\"root.png\">");
    crawl(link("/index.html"));

    EXPECT_EQ(window.listed,
        QStringList({ link("/after-capital-i.png"), link("/bin.gif"), link("/root.png") }));
    // The empty attribute and the empty <link> resolve to the folder, which is probed at each
    // occurrence until it is fetched as a page.
    EXPECT_EQ(requested("HEAD"), QStringList({ "/", "/" }));
    EXPECT_EQ(requested("GET"), QStringList({ "/index.html", "/" }));
}

TEST_F(Crawl, StaysWithinItsLimits)
{
    // A chain of pages, each with a picture near its start and another far into it.
    for (int i = 0; i < 5; ++i) {
        page(QStringLiteral("/p%1.html").arg(i).toUtf8(),
            QStringLiteral("<img src=\"near%1.png\"><a href=\"p%2.html\">").arg(i).arg(i + 1)
                + QString(2000, QLatin1Char(' '))
                + QStringLiteral("<img src=\"far%1.png\">").arg(i));
    }
    limits.maxPages = 3;
    limits.maxPageBytes = 1000;
    crawl(link("/p0.html"));
    EXPECT_EQ(requested("GET"), QStringList({ "/p0.html", "/p1.html", "/p2.html" }));
    EXPECT_EQ(
        window.listed, QStringList({ link("/near0.png"), link("/near1.png"), link("/near2.png") }));
    // Each bound that kept something out is told once.
    EXPECT_EQ(
        window.toldOf("limit"), QStringList({ "pages cut at 1000 bytes", "stopped at 3 pages" }));

    // A page that drips on for 200 s is given up at the request limit, and the crawl goes on.
    server.route("/drip.html")
        .body(QByteArray(10000, ' ') + "<img src=\"late.png\">")
        .drip(1, 20ms);
    page("/start.html", "<a href=\"drip.html\"><a href=\"after.html\">");
    page("/after.html", "<img src=\"after.png\">");
    limits = QVLinkFinder::Limits();
    limits.requestLimit = 300ms;
    window.listed.clear();
    QElapsedTimer clock;
    clock.start();
    crawl(link("/start.html"));
    EXPECT_LT(clock.elapsed(), testsupport::promptLimitMs);
    EXPECT_EQ(window.listed, QStringList({ link("/after.png") }));

    // A full queue takes no further page.
    limits.maxWaitingPages = 1;
    window.listed.clear();
    window.told.clear();
    crawl(link("/start.html"));
    EXPECT_TRUE(window.listed.isEmpty());
    EXPECT_EQ(window.toldOf("limit"), QStringList({ "pages past 1 waiting not taken" }));
}

// Pages that each link a crowd of new pages through long links, or list pictures by the
// thousand, fill the crawler by the bytes of their links long before their counts: past its
// bound it takes no new link and says so.
TEST_F(Crawl, HoldsNoMoreBytesOfLinksThanItsBoundAndSaysSo)
{
    const QString pageName = QString(16000, 'p');
    QString pageLinks;
    for (int i = 0; i < 200; ++i)
        pageLinks += QStringLiteral("<a href=\"%1%2.html\">").arg(pageName).arg(i);
    page("/long-links.html", pageLinks);
    const QString pictureName = QString(80, 'q');
    QString pictures;
    for (int i = 0; i < 6000; ++i)
        pictures += QStringLiteral("<img src=\"%1%2.jpg\">").arg(pictureName).arg(i);
    page("/pictures.html", pictures);
    constexpr qint64 bound = 1024 * 1024;
    limits.maxLinkBytes = bound;
    struct Case
    {
        const char *start;
        qsizetype linkChars; // the least that each found link holds
    };
    const Case cases[] = {
        { "/long-links.html", link("/" + pageName + "0.html").size() },
        { "/pictures.html", link("/" + pictureName + "0.jpg").size() },
    };
    for (const Case &c : cases) {
        window.told.clear();
        window.listed.clear();
        crawl(link(c.start));

        qsizetype mostWaiting = 0;
        for (const QString &counts : window.toldOf("progress"))
            mostWaiting = std::max(mostWaiting, counts.section(' ', 1).toLongLong());
        const qint64 mostHeld = (mostWaiting + window.listed.size()) * c.linkChars * 2;
        EXPECT_GT(mostHeld, 0) << c.start;
        // The page being read still counts as waiting, and the start page's short link may
        // be among those counted here as long ones.
        EXPECT_LE(mostHeld, bound + c.linkChars * 2) << c.start;
        EXPECT_EQ(window.toldOf("limit"), QStringList({ "links past 1 MB not taken" })) << c.start;
    }
}

// Two folders whose pages link to each other and to every picture through "..", "." and
// "%2e%2e": each page is fetched once and each picture listed once. Without dot segments
// removed, each round would add another "b/../" and the crawl would never end (the page limit
// only keeps this test from running for ever).
TEST_F(Crawl, ADotSegmentCycleEndsWithEachPageAndPictureOnce)
{
    QString pictures;
    QStringList expected;
    for (int i = 0; i < 20; ++i) {
        pictures += QStringLiteral("<img src=\"../pics/p%1.jpg\"><img src=\"./../pics/./p%1.jpg\">"
                                   "<img src=\"/x/../pics/p%1.jpg\">")
                        .arg(i);
        expected.append(link(QStringLiteral("/pics/p%1.jpg").arg(i)));
    }
    page("/a/index.html",
        "<a href=\"../b/page.html\"><a href=\"../a/./index.html\">" + pictures
            + "<a href=\"%2e%2e/b/../b/page.html\">");
    page("/b/page.html",
        "<a href=\"../a/index.html\"><a href=\"../b/page.html\"><a href=\"../../a/index.html\">"
            + pictures);
    limits.maxPages = 50;
    crawl(link("/b/../a/index.html"));

    EXPECT_EQ(requested("GET"), QStringList({ "/a/index.html", "/b/page.html" }));
    EXPECT_EQ(window.listed, expected);
    EXPECT_EQ(counter(), "20 0");
    finder.MoveToGorvin();
    ASSERT_EQ(handedOver.size(), 1);
    EXPECT_EQ(handedOver.first(), expected);
}

// A page is read in the character set that it names, or as Latin-1 when it names none and is
// not UTF-8; a link with a non-ASCII name is then requested as a browser requests it.
TEST_F(Crawl, ReadsALatin1PageInItsOwnCharacterSet)
{
    server.route("/latin.html").body("<img src=\"caf\xe9.jpg\"><a href=\"d\xe9j\xe0.html\">");
    server.route("/d%C3%A9j%C3%A0.html")
        .header("Content-Type", "text/html; charset=ISO-8859-2")
        .body("<img src=\"\xe6wierk.png\">");
    crawl(link("/latin.html"));

    EXPECT_EQ(window.listed,
        QStringList(
            { link(QStringLiteral("/caf\u00e9.jpg")), link(QStringLiteral("/\u0107wierk.png")) }));
    EXPECT_EQ(requested("GET"), QStringList({ "/latin.html", "/d%C3%A9j%C3%A0.html" }));
}

// The counts follow the links as they are found, not only from page to page: here while a
// probe on the same page waits for its answer.
TEST_F(Crawl, CountsFoundLinksWhileAPageIsStillBeingScanned)
{
    page("/index.html", "<img src=\"a.jpg\"><img src=\"b.png\"><a href=\"slow.cgi\">");
    server.route("/slow.cgi").delay(3000ms).header("Content-Type", "image/png");
    limits.probeTimeoutSeconds = 10;
    finder.SetParentWindow(&window);
    finder.SetInitialURL(link("/index.html"));
    finder.SetLimits(limits);
    finder.Start();
    EXPECT_TRUE(QTest::qWaitFor([this] { return counter() == "2 1"; }, testsupport::hangGuardMs))
        << counter().toStdString();
    EXPECT_TRUE(finder.IsRunning());
    testsupport::runUntil([this] { return !finder.IsRunning(); });
    EXPECT_EQ(counter(), "3 0");
}
