/*
 * Tests the update check at two levels. The first three tests call the socket's static functions
 * directly, which compare versions, split them into tokens and decode entities, and need no
 * network. The others run whole checks against a test HTTP server: a test routes an answer to a
 * path, starts a check, waits for Finished and compares the code that the signal carries. The
 * results are then read from the same socket, which keeps them until a later check changes them,
 * so the order of checks within a test matters.
 */
#include <chrono>

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "online/macpadversionchecksocket.h"
#include "tests/online/onlinetesting.h"
#include "tests/support/qtprinters.h"
#include "tests/support/runtask.h"
#include "tests/support/testhttpserver.h"

using namespace std::chrono_literals;
using testsupport::TestHttpServer;
using Socket = MacPADVersionCheckSocket;

namespace {

// One row of the comparison table: newer is what compareVersion must give for the two versions in
// this order. It is false for an equal version as well as for an older one.
struct Comparison
{
    const char *newVersion;
    const char *installed;
    bool newer;
};

// GoogleTest makes a new fixture for each test, so routes, requests and results pass between the
// checks of one test but not from test to test.
class VersionCheck : public ::testing::Test
{
protected:
    // Runs one check of the list at the path and gives its code.
    int check(const QString &path, const QString &installed = QStringLiteral("1.0.0"))
    {
        // The spy is connected before the check starts, because a check with a missing argument
        // emits Finished before CheckVersion returns.
        QSignalSpy finished(&socket, &Socket::Finished);
        socket.CheckVersion(server.url(path), installed);
        // wait() counts only signals that come after it is called, so one already received has to
        // be looked for first. -100 tells the caller that no Finished came at all.
        if (finished.isEmpty() && !finished.wait(testsupport::hangGuardMs))
            return -100;
        QTest::qWait(50); // a second Finished would come now
        // EXPECT, not ASSERT: a failing ASSERT returns without a value, which a function that
        // gives an int cannot do.
        EXPECT_EQ(finished.size(), 1);
        return finished.constFirst().constFirst().toInt();
    }

    // Members are destroyed in reverse order, so the socket goes before the server it may still be
    // talking to.
    TestHttpServer server;
    Socket socket;
};

} // namespace

// Where one version is the start of the other, the first token past its end decides: "1.0b2" has
// the number 2 left over against "1.0b" and is newer, while "1.0b" has letters left over against
// "1.0" and is older. Several pairs stand in both orders, since a single false cannot tell an
// equal version from an older one.
TEST(VersionCompare, OrdersVersionsTokenByToken)
{
    const Comparison cases[] = {
        { "1.0b", "1.0", false }, // letters after the last number come before the release
        { "1.0", "1.0b", true },
        { "1.10", "1.9", true }, // numbers by value, not as text
        { "1.9", "1.10", false },
        { "2.0.1", "2.0", true },
        { "2.0", "2.0.1", false },
        { "2.0", "2.0", false },
        { "1.0b2", "1.0b", true },
        { "1.0b13", "1.0b", true },
        { "1.0b2", "1.0b13", false },
        { "1.0a", "1.0b", false },
        { "1.0B", "1.0b", false }, // case never decides
        { "1.0b", "1.0B", false },
        { " 2.1", "2.0.3", false }, // a leading blank is a letters token, below any number
        { "", "1.0", false },
        { "1.0", "", true },
        { "1.0.0", "1.0", true }, // a dot past the end counts as more
        { "1.0 beta", "1.0", false },
        { "1.00", "1.0", false }, // "00" is no number, so it counts as letters
        { "99999999999.0", "4294967296.0", true }, // beyond 32 bits, still by value
        { "1.007", "1.7", false },
        // Far longer than the installed version: the token past its end decides.
        { "2.0.1.5.9.9.9", "2.0", true },
        { "2.0b1.2.3.4", "2.0", false },
    };
    for (const Comparison &c : cases) {
        EXPECT_EQ(Socket::compareVersion(c.newVersion, c.installed), c.newer)
            << '"' << c.newVersion << "\" against \"" << c.installed << '"';
    }
}

TEST(VersionCompare, SplitsIntoRunsAndDotsAndTypesTheTokens)
{
    // Each change between digits and other characters starts a new token.
    EXPECT_EQ(Socket::splitVersion("1.0b2"), QStringList({ "1", ".", "0", "b", "2" }));
    EXPECT_EQ(Socket::splitVersion("2.10 beta"), QStringList({ "2", ".", "10", " beta" }));
    // A dot is a token by itself, so two in a row stay two tokens and are not joined into a run.
    EXPECT_EQ(Socket::splitVersion("1..2"), QStringList({ "1", ".", ".", "2" }));
    // An empty version gives one empty token, not an empty list; the table below types that token
    // as letters.
    EXPECT_EQ(Socket::splitVersion(""), QStringList({ "" }));
    // The second argument bounds the number of tokens: after three, "b" and "2" are dropped.
    EXPECT_EQ(Socket::splitVersion("1.0b2", 3), QStringList({ "1", ".", "0" }));

    const std::pair<const char *, Socket::CharType> types[] = {
        { ".", Socket::Dot },
        { "0", Socket::Number },
        { "7", Socket::Number },
        { "10", Socket::Number },
        { "007", Socket::Number },
        { "00", Socket::Letters },
        { "b", Socket::Letters },
        { " ", Socket::Letters },
        { "", Socket::Letters },
        { "-", Socket::Letters },
    };
    for (const auto &[text, type] : types)
        EXPECT_EQ(Socket::getCharType(QString::fromLatin1(text)), type) << '"' << text << '"';
}

TEST(VersionCompare, DecodesTheFourEntitiesOnce)
{
    // Decoding "&amp;" first and then going over the result again would turn this into "<".
    EXPECT_EQ(Socket::translateEntities("&amp;lt;"), "&lt;");
    EXPECT_EQ(Socket::translateEntities("&lt;b&gt;"), "<b>");
    EXPECT_EQ(Socket::translateEntities("say &quot;hi&quot; &amp; go"), "say \"hi\" & go");
    // Numeric references and "&apos;" are not among the four and stay as they are.
    EXPECT_EQ(Socket::translateEntities("&#60;&apos;"), "&#60;&apos;");
}

TEST_F(VersionCheck, ReportsEachOutcomeOfTheListWithItsMessage)
{
    struct Outcome
    {
        const char *name;
        int status;
        QByteArray body;
        int code;
        const char *message;
    };
    // A sound list that would report a new version, so that in the rows using it only the status
    // or the text before it can change the outcome. A 404 wins over the list in its body; a 500
    // does not.
    const QByteArray newer = versionList("2.0");
    const Outcome outcomes[] = {
        { "newer", 200, newer, Socket::NewVersionFound, "New version found" },
        { "same", 200, versionList("1.0.0"), Socket::NoNewVersion, "No new version" },
        { "older", 200, versionList("0.9.9"), Socket::NoNewVersion, "No new version" },
        { "error status, list after other text", 500, "oops " + newer, Socket::NewVersionFound,
            "New version found" },
        { "not found", 404, newer, Socket::NotFoundOrNotXml, "404 error returned from server" },
        { "no xml", 500, "<html>Internal error</html>", Socket::NotFoundOrNotXml,
            "File was not valid XML" },
        { "no version key", 200, "<?xml?><dict><key>productPageURL</key><string>x</string>",
            Socket::VersionEntryMalformed, "productVersion tag was not found" },
        { "no string after the key", 200, "<?xml?><key>productVersion</key><real>2</real>",
            Socket::VersionEntryMalformed, "string key after productVersion tag was not found" },
        { "no closing tag", 200, "<?xml?><key>productVersion</key><string>2.0",
            Socket::VersionEntryMalformed, "The closing tag for the version string was not found" },
    };
    for (const Outcome &outcome : outcomes) {
        SCOPED_TRACE(outcome.name);
        // Each row routes the same path anew, and the test relies on the latest route being the
        // one served.
        server.route("/list.plist").status(outcome.status).body(outcome.body);
        EXPECT_EQ(check("/list.plist"), outcome.code);
        EXPECT_EQ(socket.ErrorMessage(), outcome.message);
    }
}

TEST_F(VersionCheck, ReadsTheListsValuesDecoded)
{
    server.route("/list.plist")
        .body(versionList("2.1B", "Fixes &amp;lt;many&amp;gt; &lt;b&gt;bugs&lt;/b&gt;",
            "http://maker.example/harrowin?a=1&amp;b=2",
            { "http://maker.example/Harrowin-2.1.dmg", "http://mirror.example/x<y.dmg" }));
    EXPECT_EQ(check("/list.plist"), Socket::NewVersionFound);
    // The version comes back in lower case: the list says "2.1B".
    EXPECT_EQ(socket.NewVersion(), "2.1b");
    // The notes are decoded once, so what was escaped twice in the list is still escaped once
    // here.
    EXPECT_EQ(socket.ReleaseNotes(), "Fixes &lt;many&gt; <b>bugs</b>");
    EXPECT_EQ(socket.ProductPageURL(), "http://maker.example/harrowin?a=1&b=2");
    EXPECT_EQ(socket.DownloadURLCount(), 2);
    EXPECT_EQ(socket.DownloadURL(0), "http://maker.example/Harrowin-2.1.dmg");
    EXPECT_EQ(socket.DownloadURL(1), "http://mirror.example/x<y.dmg");
    // With two links only 0 and 1 are valid; an index outside them gives an empty string.
    EXPECT_EQ(socket.DownloadURL(2), "");
    EXPECT_EQ(socket.DownloadURL(-1), "");
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().constFirst().method, "GET");
}

TEST_F(VersionCheck, MissingOptionalEntriesLeaveTheirResultsEmpty)
{
    server.route("/bare.plist").body(versionList("0.1"));
    // An empty string element is a version, unlike a missing one, which is malformed. It compares
    // as older than 1.0.0, so the check ends with no new version.
    server.route("/empty.plist")
        .body("<?xml?><key>productVersion</key><string></string>"
              "<key>productDownloadURL</key><array></array>");
    EXPECT_EQ(check("/bare.plist"), Socket::NoNewVersion);
    EXPECT_EQ(socket.ReleaseNotes(), "");
    EXPECT_EQ(socket.ProductPageURL(), "");
    EXPECT_EQ(socket.DownloadURLCount(), 0);
    EXPECT_EQ(check("/empty.plist"), Socket::NoNewVersion);
    EXPECT_EQ(socket.NewVersion(), "");
    EXPECT_EQ(socket.DownloadURLCount(), 0);
    EXPECT_EQ(socket.DownloadURL(0), "");
}

// The server's failures end the check like any other socket error, a hang-up included: no
// page follows it, so ignoring it would leave the check waiting for ever. The message says
// what happened in words; the error's number is in the log.
TEST_F(VersionCheck, SocketErrorsEndTheCheckInWordsWithTheirNumberInTheLog)
{
    // Made before the first check, so that the warnings of all three are caught.
    const LoggedWarnings log;
    server.route("/hangup").closeAtOnce();
    server.route("/cut").body(versionList("2.0")).truncate(20);
    EXPECT_EQ(check("/hangup"), Socket::SocketError);
    EXPECT_EQ(socket.ErrorMessage(), "The server closed or reset the connection.");
    EXPECT_EQ(check("/cut"), Socket::SocketError);
    EXPECT_EQ(socket.ErrorMessage(), "The server closed or reset the connection.");

    // check() builds its addresses from the running server, so this check of another address needs
    // its own spy.
    QSignalSpy finished(&socket, &Socket::Finished);
    socket.CheckVersion(goneServer().resolved(QUrl("/list")), "1.0");
    ASSERT_TRUE(finished.wait(testsupport::hangGuardMs));
    EXPECT_EQ(finished.constFirst().constFirst().toInt(), Socket::SocketError);
    EXPECT_EQ(socket.ErrorMessage(), "The server refused the connection.");

    const QStringList logged = LoggedWarnings::lines().filter("Update check: ");
    // Three failed checks leave one line each, in the order they ran. ASSERT, because at() below
    // needs all three.
    ASSERT_EQ(logged.size(), 3) << logged.join('\n').toStdString();
    EXPECT_TRUE(logged.at(0).startsWith("Update check: socket error 102: "));
    EXPECT_TRUE(logged.at(1).startsWith("Update check: socket error 102: "));
    EXPECT_TRUE(logged.at(2).startsWith("Update check: socket error 103: "));
}

// The list may come from anyone on the path: a check takes at most 1 MB of it and ends in
// its time limit however the server behaves, each time with a message that names the bound.
TEST_F(VersionCheck, ABoundOrTheTimeLimitEndsTheCheckAndSaysWhich)
{
    // The notes alone fill the limit, so the tags around them take the list past it.
    const QByteArray tooLarge = versionList("2.0", QString(Socket::MaxListBytes, QLatin1Char('n')));
    server.route("/endless").body(QByteArray(64 * 1024, 'e')).endless();
    server.route("/large").body(tooLarge).withoutLength();
    server.route("/silent").silent();
    // At 10 bytes every 50 ms the 5000 characters of notes alone need 25 seconds, far more than
    // the limit of 2.
    server.route("/drip").body(versionList("2.0", QString(5000, QLatin1Char('n')))).drip(10, 50ms);
    // The limit stays set on the socket for all four checks, and the timeout message repeats its
    // number.
    socket.SetTimeLimit(2s);
    const QString past = "The answer is larger than 1 MB";
    const QString late = "Timed out: no whole answer within 2 seconds.";
    const std::pair<const char *, QString> cases[] = {
        { "/endless", past }, { "/large", past }, { "/silent", late },
        { "/drip", late }, // data keep coming, but too slowly to end in time
    };
    for (const auto &[path, message] : cases) {
        EXPECT_EQ(check(path), Socket::SocketError) << path;
        EXPECT_EQ(socket.ErrorMessage(), message) << path;
        EXPECT_EQ(socket.ReleaseNotes(), "") << path;
    }
}

TEST_F(VersionCheck, AFailureKeepsTheLinksOfTheLastListAndClearsTheRest)
{
    server.route("/good").body(
        versionList("2.0", "Notes", "http://maker.example/", { "http://a/" }));
    server.route("/gone").status(404);
    EXPECT_EQ(check("/good"), Socket::NewVersionFound);
    EXPECT_EQ(check("/gone"), Socket::NotFoundOrNotXml);
    // The version and notes of the earlier list are gone while its links remain, so a link that is
    // present does not show that the last check succeeded.
    EXPECT_EQ(socket.NewVersion(), "");
    EXPECT_EQ(socket.ReleaseNotes(), "");
    EXPECT_EQ(socket.ProductPageURL(), "http://maker.example/");
    EXPECT_EQ(socket.DownloadURL(0), "http://a/");
}

TEST_F(VersionCheck, AMissingArgumentEndsTheCheckBeforeItReturnsWithoutARequest)
{
    QSignalSpy finished(&socket, &Socket::Finished);
    socket.CheckVersion(QUrl(), "1.0");
    // No event loop has run since the call, so the signal must have come from within it. A caller
    // has to connect to Finished before it calls CheckVersion.
    ASSERT_EQ(finished.size(), 1);
    EXPECT_EQ(finished.at(0).at(0).toInt(), Socket::ArgumentMissing);
    EXPECT_EQ(socket.ErrorMessage(), "URL was not given");
    socket.CheckVersion(server.url("/list"), "");
    ASSERT_EQ(finished.size(), 2);
    EXPECT_EQ(finished.at(1).at(0).toInt(), Socket::ArgumentMissing);
    EXPECT_EQ(socket.ErrorMessage(), "Current version was not given");
    // Lets the event loop run, so that a request or a second signal sent late would still be seen.
    QTest::qWait(100);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(finished.size(), 2);
}

TEST_F(VersionCheck, ANewCheckReplacesTheOneUnderWay)
{
    server.route("/slow").body(versionList("3.0")).delay(300ms);
    server.route("/fast").body(versionList("2.0"));
    QSignalSpy finished(&socket, &Socket::Finished);
    socket.CheckVersion(server.url("/slow"), "1.0");
    // Called before the event loop runs again, while the first check is still waiting for its
    // answer.
    socket.CheckVersion(server.url("/fast"), "1.0");
    ASSERT_TRUE(finished.wait(testsupport::hangGuardMs));
    // The slow answer is due 300 ms after its request. The replaced check must end without a
    // signal of its own, and its 3.0 must not overwrite the 2.0.
    QTest::qWait(500); // past the slow answer
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(socket.NewVersion(), "2.0");
}
