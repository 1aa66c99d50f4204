#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "download/downloadsettings.h"
#include "download/downloadworker.h"
#include "download/qvgorvinmanager.h"
#include "foundation/programuseragent.h"
#include "foundation/qvapppreferences.h"
#include "foundation/qvglobals.h"
#include "pictures/picturejudge.h"
#include "platform/downloadmachinery.h"
#include "platform/value.h"
#include "tests/download/downloadfixture.h"
#include "tests/foundation/describevalue.h"
#include "tests/pictures/picturefiles.h"
#include "tests/support/recordingprompts.h"

using namespace downloadtest;

TEST_F(DownloadRun, KeepsPicturesOnlyAndReportsEachMarkInOrder)
{
    const QByteArray picture = pngPicture(6, 5);
    server.route("/p0.png").body(picture);
    server.route("/p1.png").status(404).body("<!DOCTYPE html><p>gone</p>");
    server.route("/p2.png").body("");
    server.route("/p3.png").body("plain text, no picture");
    server.route("/p4.png").body(picture).truncate(10);
    server.route("/p5.png").body(picture).header("Content-Type", "text/plain");
    // An answer without a length whose connection is reset half-way is cut, not whole.
    server.route("/p6.png").body(picture).truncate(picture.size() / 2).withoutLength().reset();
    makeManager(1).EvalMatchURL(link("/p%1d.png"));
    runUntilFinished();

    EXPECT_EQ(fetched(),
        QStringList({ "/p0.png", "/p1.png", "/p2.png", "/p3.png", "/p4.png", "/p5.png", "/p6.png",
            "/p7.png", "/p8.png", "/p9.png" }));
    EXPECT_EQ(server.requests().at(0).header("User-Agent"), ProgramUserAgent());
    // Kept pictures are left as downloaded; a failed fetch leaves what arrived.
    EXPECT_EQ(files(), QStringList({ "p0.png", "p4.png", "p5.png", "p6.png" }));
    EXPECT_EQ(contents("p0.png"), picture);
    EXPECT_EQ(contents("p4.png"), picture.left(10));
    EXPECT_EQ(contents("p6.png"), picture.left(picture.size() / 2));
    EXPECT_EQ(window->previews, QStringList({ "p0.png", "p5.png" }));
    EXPECT_EQ(window->thumbnails, window->previews);
    EXPECT_EQ(window->previewSizes.at(0), QSize(6, 5));
    EXPECT_EQ(grid.cells[0].mid(0, 12),
        QStringList({ " p0.png", "? p0.png", "! p0.png", " p1.png", "? p1.png", "- p1.png",
            " p2.png", "? p2.png", "- p2.png", " p3.png", "? p3.png", "- p3.png" }));
    EXPECT_EQ(grid.cells[0].mid(12, 7),
        QStringList(
            { " p4.png", "- p4.png", " p5.png", "? p5.png", "! p5.png", " p6.png", "- p6.png" }));
    EXPECT_EQ(grid.cells[0].last(), "Idle... ");
    EXPECT_EQ(window->notices, 1);
    EXPECT_EQ(window->status.text(), "");
    EXPECT_EQ(sharing.links, QStringList({ link("/p%1d.png") }));
}

// However large a picture is, and in whichever format, it is kept; a JPEG whose data is
// garbage after a sound header is not.
TEST_F(DownloadRun, KeepsLargePicturesAndEveryFormatButNotGarbage)
{
    QImage small(30, 20, QImage::Format_RGB32);
    small.fill(Qt::darkCyan);
    server.route("/camera.jpg").body(picturefiles::cameraJpeg());
    server.route("/huge.png").body(picturefiles::hugePng(Qt::darkCyan));
    server.route("/photo.tif").body(picturefiles::encoded(small, "tiff"));
    server.route("/photo.webp").body(picturefiles::encoded(small, "webp"));
    server.route("/garbage.jpg").body(picturefiles::garbledJpeg());
    makeManager(2).AppendURLsToWaitingQueue({ link("/camera.jpg"), link("/huge.png"),
        link("/photo.tif"), link("/photo.webp"), link("/garbage.jpg") });
    runUntilFinished();

    EXPECT_EQ(files(), QStringList({ "camera.jpg", "huge.png", "photo.tif", "photo.webp" }));
    EXPECT_EQ(window->previews.size(), 4);
    for (const QSize &size : window->previewSizes)
        EXPECT_TRUE(size.width() <= 640 && size.height() <= 480)
            << size.width() << "x" << size.height();
}

// A file that is a picture is kept and shown however much memory its whole decode would
// need: with a budget that no whole decode of these progressive JPEGs fits (each holds all
// its coefficients: 18 and 9 MB), they are shown from their first scans; PNGs of one row or
// one column and a CMYK JPEG are kept and shown as well, and garbage is not kept.
TEST_F(DownloadRun, EveryRealPictureIsKeptAndShownWhateverItsWholeDecodeWouldNeed)
{
    PictureJudge judge(DownloadMachinery::Current(), 8 * 1024 * 1024);
    QImage line({ 2000, 1 }, QImage::Format_RGB32);
    line.fill(Qt::darkYellow);
    const struct
    {
        const char *name;
        QByteArray content;
    } files[] = {
        { "full.jpg", picturefiles::progressiveJpeg({ 2000, 1500 }, 1) },
        { "halved.jpg", picturefiles::progressiveJpeg({ 2000, 1500 }, 2) },
        { "row.png", picturefiles::rgbaPng(line, true) },
        { "column.png", picturefiles::rgbaPng(line.transformed(QTransform().rotate(90)), false) },
        { "print.jpg", picturefiles::cmykJpeg({ 200, 100 }, Qt::darkGreen) },
        { "garbage.jpg", picturefiles::garbledJpeg() },
    };
    QStringList links;
    for (const auto &file : files) {
        server.route("/" + QByteArray(file.name)).body(file.content);
        links.append(link(QLatin1Char('/') + QLatin1String(file.name)));
    }
    makeManager(2).AppendURLsToWaitingQueue(links);
    runUntilFinished();

    const QStringList pictures { "column.png", "full.jpg", "halved.jpg", "print.jpg", "row.png" };
    EXPECT_EQ(this->files(), pictures);
    QStringList previewed = window->previews;
    previewed.sort();
    EXPECT_EQ(previewed, pictures);
    for (qsizetype i = 0; i < window->previews.size(); ++i) {
        SCOPED_TRACE(window->previews.at(i).toStdString());
        EXPECT_FALSE(window->previewSizes.at(i).isEmpty());
        EXPECT_FALSE(window->thumbnailSizes.at(i).isEmpty());
    }
    EXPECT_EQ(window->previewSizes.at(window->previews.indexOf("full.jpg")), QSize(640, 480));
}

TEST_F(DownloadRun, NumbersClashingNamesAndMakesUnsafeNamesSafe)
{
    server.fallback().body(pngPicture());
    QFile old(folder.filePath("a.png"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    QTemporaryDir elsewhere;
    ASSERT_TRUE(QFile::link(elsewhere.filePath("target.png"), folder.filePath("evil.png")));
    makeManager(3).AppendURLsToWaitingQueue({ link("/a.png"), link("/x/a.png"), link("/y/a.png"),
        link("/d/"), link("/e/"), link("/my%20pic.png"), link("/c:d.png"), link("/evil.png") });
    runUntilFinished();

    EXPECT_EQ(files(),
        QStringList({ "-1.unnamed", "a.-1.png", "a.-2.png", "a.-3.png", "a.png", "c-d.png",
            "evil.-1.png", "evil.png", "my pic.png", "unnamed" }));
    EXPECT_EQ(contents("a.png"), "old");
    EXPECT_FALSE(QFile::exists(elsewhere.filePath("target.png")));
    EXPECT_EQ(window->previews.size(), 8);
    EXPECT_TRUE(grid.cells[0].contains("! my%20pic.png") || grid.cells[1].contains("! my%20pic.png")
        || grid.cells[2].contains("! my%20pic.png"));
    EXPECT_EQ(window->notices, 1);
}

TEST_F(DownloadRun, SkipsALinkWhoseFileCannotBeMadeAndGoesOn)
{
    server.fallback().body(pngPicture());
    for (int number = 0; number <= 99; ++number) {
        QFile file(folder.filePath(
            number == 0 ? QStringLiteral("full.png") : QStringLiteral("full.-%1.png").arg(number)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("old");
    }
    makeManager(1).AppendURLsToWaitingQueue({ link("/b.png"), link("/full.png") });
    runUntilFinished();

    EXPECT_EQ(
        grid.cells[0], QStringList({ "- full.png", " b.png", "? b.png", "! b.png", "Idle... " }));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().at(0).target, "/b.png");
    EXPECT_EQ(contents("full.-99.png"), "old");
    EXPECT_EQ(window->notices, 1);
}

TEST_F(DownloadRun, AFolderThatIsGoneFailsEveryLinkWithoutFetching)
{
    makeManager(2).SetLocalDirectory(std::make_shared<FolderItem>(folder.filePath("gone")));
    manager->AppendURLsToWaitingQueue({ link("/a.png"), link("/b.png"), link("/c.png") });
    runUntilFinished();

    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(grid.cells[0], QStringList({ "- c.png", "- a.png", "Idle... " }));
    EXPECT_EQ(grid.cells[1], QStringList({ "- b.png", "Idle... " }));
    EXPECT_EQ(window->notices, 1);
}

TEST_F(DownloadRun, NoFolderStopsTheWorkerWithHang)
{
    manager = new QVGorvinManager();
    manager->Constructor(window.get());
    manager->Initialize(1);
    manager->AppendURLsToWaitingQueue({ link("/a.png") });
    runUntilFinished();

    EXPECT_EQ(grid.cells[0], QStringList({ "Hang " }));
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(window->notices, 1);
}

TEST_F(DownloadRun, ASilentServerTimesOutAndOtherSchemesAreNotFetched)
{
    server.route("/silent.png").silent();
    makeManager(1).SetFetchTimeout(1);
    manager->AppendURLsToWaitingQueue({ link("/silent.png"),
        "ftp://127.0.0.1:" + QString::number(server.port()) + "/f.png", "file:///etc/hostname" });
    QElapsedTimer clock;
    clock.start();
    runUntilFinished();

    EXPECT_GE(clock.elapsed(), 900);
    EXPECT_EQ(grid.cells[0],
        QStringList({ " hostname", "- hostname", " f.png", "- f.png", " silent.png", "- silent.png",
            "Idle... " }));
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(contents("silent.png"), "");
    EXPECT_EQ(window->notices, 1);
}

TEST_F(DownloadRun, StatusLineCountsDownAndTheLastWorkerIsToldOnce)
{
    server.fallback().body(pngPicture());
    makeManager(20).EvalMatchURL(link("/%2d.png"));
    runUntilFinished();

    const QStringList &status = window->status.history;
    ASSERT_FALSE(status.isEmpty());
    EXPECT_EQ(status.first(), "20 URLs active; 100 URLs waiting.");
    EXPECT_TRUE(status.contains("20 URLs active; 81 URLs waiting."));
    EXPECT_FALSE(status.contains("20 URLs active; 1 URLs waiting."));
    EXPECT_EQ(status.last(), "");
    for (const QString &line : status.mid(0, status.size() - 1))
        EXPECT_TRUE(
            QRegularExpression("^\\d+ URLs active; (\\d\\d? URLs waiting\\.|100 URLs waiting\\.)?$")
                .match(line)
                .hasMatch())
            << line.toStdString();
    EXPECT_EQ(window->notices, 1);
    EXPECT_EQ(window->currentFile.history, QStringList({ "" }));
    EXPECT_EQ(files().size(), 100);
    EXPECT_EQ(manager->GetNrOfActiveWorkers(), 0);
}

TEST_F(DownloadRun, StopEmptiesTheStackAndLetsRunningFetchesFinish)
{
    server.fallback().body(pngPicture()).held();
    makeManager(2).EvalMatchURL(link("/%2d.png"));
    runUntil([this] { return server.requests().size() == 2; });
    manager->DeleteAllURL();
    manager->DeleteAllURL();
    server.release();
    runUntilFinished();

    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(files(), QStringList({ "00.png", "01.png" }));
    EXPECT_TRUE(window->status.history.contains("About to cancel: 2 URLs active; ")
        || window->status.history.contains("About to cancel: 1 URLs active; "));
    EXPECT_EQ(window->status.text(), "");
    EXPECT_EQ(window->notices, 1);

    // The cancelling mark has gone with the notice.
    EXPECT_EQ(firstStatusOfNextRun({ link("/a.png"), link("/b.png"), link("/c.png") }),
        "2 URLs active; 3 URLs waiting.");
}

// Stop takes the waiting links away and lets the downloads under way finish: each file is then
// judged as in any run, junk and pages deleted and every picture shown, so that what the window
// shows is what the folder holds.
TEST_F(DownloadRun, StopLetsTheDownloadsUnderWayFinishAndJudgesTheirFiles)
{
    using namespace std::chrono_literals;
    QImage photo(600, 400, QImage::Format_RGB32);
    photo.fill(Qt::darkRed);
    const QByteArray jpeg = picturefiles::encoded(photo, "jpeg");
    const QByteArray png = pngPicture(40, 30);
    const struct
    {
        const char *path;
        QByteArray body;
    } slow[] = {
        { "/photo.jpg", jpeg },
        { "/drawing.png", png },
        { "/junk.jpg", QByteArray(20000, 'j') },
        { "/page.png", "<!DOCTYPE html>" + QByteArray(20000, ' ') },
    };
    QStringList links;
    for (const auto &file : slow) {
        server.route(file.path).body(file.body).burst(1000).drip(file.body.size() / 4, 300ms);
        links.append(link(QString::fromLatin1(file.path)));
    }
    server.fallback().body(png);
    links.prepend(link("/never.png"));
    makeManager(4).AppendURLsToWaitingQueue(links);
    runUntil([this] { return server.requests().size() == 4; });
    manager->DeleteAllURL();
    runUntilFinished();

    EXPECT_EQ(server.requests().size(), 4);
    EXPECT_EQ(files(), QStringList({ "drawing.png", "photo.jpg" }));
    QStringList shown = window->previews;
    shown.sort();
    EXPECT_EQ(shown, files());
    EXPECT_EQ(window->thumbnails.size(), 2);
}

// Two slow downloads whose JPEG headers claim the largest picture hold no more of the decode
// budget than their data fill, so they hold up no other: while they still stream, every other
// link is fetched and every real picture beside them is judged and shown.
TEST_F(DownloadRun, SlowClaimsOfHugePicturesHoldUpNoOtherPicture)
{
    using namespace std::chrono_literals;
    QImage noise(800, 800, QImage::Format_Grayscale8);
    QRandomGenerator random(5);
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
            noise.scanLine(y)[x] = uchar(random.bounded(256));
    QByteArray claim = picturefiles::encoded(noise, "jpeg", 90);
    const qsizetype frame = claim.indexOf("\xff\xc0");
    claim[frame + 5] = claim[frame + 7] = char(0xFF);
    claim[frame + 6] = claim[frame + 8] = char(0xDC); // 65500 by 65500
    ASSERT_GT(claim.size(), 400 * 1024);
    for (const char *path : { "/claim1.jpg", "/claim2.jpg" })
        server.route(path).body(claim).burst(300 * 1024).drip(16 * 1024, 250ms);
    server.fallback().body(pngPicture(40, 30));
    makeManager(3).AppendURLsToWaitingQueue({ link("/p1.png"), link("/p2.png"), link("/p3.png"),
        link("/p4.png"), link("/claim2.jpg"), link("/claim1.jpg") });
    runUntil([this] { return window->previews.size() == 4; });

    EXPECT_EQ(server.requests().size(), 6);
    // The claims are still arriving.
    for (const char *name : { "claim1.jpg", "claim2.jpg" })
        EXPECT_LT(QFileInfo(folder.filePath(QLatin1String(name))).size(), claim.size()) << name;
    runUntilFinished();
    EXPECT_EQ(window->previews.size(), 6);
}

TEST_F(DownloadRun, ASecondStartStartsOnlyIdleWorkersAndKeepsTheBarrier)
{
    server.fallback().body(pngPicture());
    server.route("/slow.png").body(pngPicture()).held();
    makeManager(2).AppendURLsToWaitingQueue({ link("/slow.png") });
    runUntil([this] { return server.requests().size() == 1; });
    EXPECT_EQ(manager->GetNrOfActiveWorkers(), 1);
    manager->AppendURLsToWaitingQueue({ link("/a.png"), link("/b.png") });
    runUntil([this] { return server.requests().size() == 3; });
    server.release("/slow.png");
    runUntilFinished();

    EXPECT_EQ(fetched(), QStringList({ "/slow.png", "/b.png", "/a.png" }));
    EXPECT_EQ(window->notices, 1);

    // Every worker still waits at its barrier until the whole pool is started: both count
    // as active when the first of them takes its link.
    EXPECT_EQ(firstStatusOfNextRun({ link("/c.png"), link("/d.png"), link("/e.png") }),
        "2 URLs active; 3 URLs waiting.");
}

TEST_F(DownloadRun, ARefusedPatternPushesNothingAndEndsTheRun)
{
    RecordingPrompts prompts;
    makeManager(2).EvalMatchURL(link("/%4c.png"));

    EXPECT_EQ(prompts.log.size(), 1);
    EXPECT_TRUE(prompts.log.value(0).contains("more than 1,000,000 links"))
        << prompts.log.value(0).toStdString();
    EXPECT_EQ(window->notices, 1);
    EXPECT_TRUE(sharing.links.isEmpty());
    testsupport::runTask(sleepFor(50ms));
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_EQ(manager->GetNrOfActiveWorkers(), 0);
}

TEST_F(DownloadRun, ALongLinkWithManyPlaceholdersIsRefusedWithItsMessage)
{
    RecordingPrompts prompts;
    makeManager(2).EvalMatchURL(link("/" + QString(2000, 'x') + "%3d%3d.png"));

    EXPECT_EQ(prompts.log,
        QStringList({ "MessageDialog: Action canceled. / The link pattern gives more than "
                      "200,000,000 characters of links. Please use a shorter link or fewer "
                      "placeholders." }));
    EXPECT_EQ(window->notices, 1);
    EXPECT_TRUE(sharing.links.isEmpty());
    testsupport::runTask(sleepFor(50ms));
    EXPECT_TRUE(server.requests().isEmpty());
}

// The links of a large pattern are made as they are taken; the count is exact from the start.
TEST_F(DownloadRun, AMillionLinksStartInOrderAndStopDropsTheRest)
{
    server.fallback().body(pngPicture()).held();
    makeManager(2).EvalMatchURL(link("/%3d%3d.png"));
    EXPECT_EQ(window->status.history, QStringList()) << "written by the workers";
    runUntil([this] { return server.requests().size() == 2; });
    EXPECT_EQ(window->status.text(), "2 URLs active; 999999 URLs waiting.");
    manager->DeleteAllURL();
    EXPECT_EQ(window->status.text(), "About to cancel: 2 URLs active; ");
    server.release();
    runUntilFinished();

    // Each worker's request goes out on a network thread of its own, so either may come first.
    EXPECT_THAT(fetched(), ::testing::UnorderedElementsAre("/000000.png", "/000001.png"));
    EXPECT_EQ(window->notices, 1);
    EXPECT_EQ(firstStatusOfNextRun({ link("/a.png"), link("/b.png"), link("/c.png") }),
        "2 URLs active; 3 URLs waiting.");
}

TEST_F(DownloadRun, LinkSharingHearsThePatternOnceAfterTheWorkersStarted)
{
    server.fallback().body(pngPicture());
    int activeAtHandOver = -1;
    sharing.onAdd
        = [this, &activeAtHandOver] { activeAtHandOver = manager->GetNrOfActiveWorkers(); };
    makeManager(3).EvalMatchURL(link("/s%1d.png"));
    runUntilFinished();

    EXPECT_EQ(sharing.links, QStringList({ link("/s%1d.png") }));
    EXPECT_EQ(activeAtHandOver, 3);

    // Links handed over as a list do not reach link sharing; without it nothing is handed.
    manager->AppendURLsToWaitingQueue({ link("/t.png") });
    runUntil([this] { return window->notices == 2; });
    app.sharing = nullptr;
    manager->EvalMatchURL(link("/u.png"));
    runUntil([this] { return window->notices == 3; });
    EXPECT_EQ(sharing.links.size(), 1);
}

TEST_F(DownloadRun, TheManagerOutlivesItsClosedWindowUntilItsLastWorkerEnds)
{
    server.fallback().body(pngPicture()).held();
    makeManager(2).EvalMatchURL(link("/%1d.png"));
    runUntil([this] { return server.requests().size() == 2; });
    manager->DeleteAllURL();
    window.reset();
    EXPECT_FALSE(manager.isNull());
    server.release();
    runUntil([this] { return manager.isNull(); });

    EXPECT_EQ(files(), QStringList({ "0.png", "1.png" }));
    EXPECT_EQ(grid.cells[0].last(), "Idle... ");
    EXPECT_EQ(grid.cells[1].last(), "Idle... ");
}

TEST(DownloadManager, NumberOfWorkersTakesOneToSixtyFourElseTwenty)
{
    struct Case
    {
        Value preference;
        int workers;
    };
    const Case cases[] = {
        { std::int32_t { 20 }, 20 },
        { std::int32_t { 1 }, 1 },
        { std::int32_t { 64 }, 64 },
        { std::int32_t { 30 }, 30 },
        { 10.0, 10 },
        { std::int32_t { 0 }, 20 },
        { std::int32_t { -5 }, 20 },
        { std::int32_t { 65 }, 20 },
        { 1e12, 20 },
        { std::numeric_limits<double>::quiet_NaN(), 20 },
        { "12", 20 },
        { "-not found-", 20 },
        { true, 20 },
        { Value(), 20 },
    };
    for (const Case &c : cases)
        EXPECT_EQ(QVGorvinManager::NumberOfWorkers(c.preference), c.workers)
            << c.preference.StringValue().toStdString();
}

// A stored value as the test's output names it, with its kind.
void PrintTo(const Value &value, std::ostream *out)
{
    *out << describeValue(value).toStdString();
}

// The preferences window stores its rows as doubles, the defaults are integers, and a file
// written by hand may hold a text: each makes the pool that it names.
class PoolFromPreference : public DownloadRun, public ::testing::WithParamInterface<Value>
{
};

INSTANTIATE_TEST_SUITE_P(EveryStoredKind, PoolFromPreference,
    ::testing::Values(Value(std::int32_t { 3 }), Value(3.0), Value(QStringLiteral("3"))),
    [](const ::testing::TestParamInfo<Value> &info) {
        return std::string(info.param.kind() == Value::Kind::Integer ? "Integer"
                : info.param.kind() == Value::Kind::Double           ? "Double"
                                                                     : "Text");
    });

TEST_P(PoolFromPreference, InitializeMakesThePoolThatThePreferenceAsksFor)
{
    QVGlobals::Init();
    QVGlobals::GetPreferences()->SetProperty("numberOfWorkers", GetParam());
    manager = new QVGorvinManager();
    manager->Constructor(window.get());
    manager->Initialize();
    manager->AppendURLsToWaitingQueue({});
    runUntilFinished();

    EXPECT_EQ(grid.cells.size(), 3u);
    EXPECT_EQ(grid.cells[2], QStringList({ "Idle... " }));
}

// A body past the bound is junk that would fill the disk: the fetch fails there, its file
// goes, and the other links of the run are fetched.
TEST_F(DownloadRun, ABodyPastTheBoundFailsAndLeavesNoFile)
{
    qputenv("HARROWIN_MAX_DOWNLOAD_BYTES", "100000");
    const QByteArray picture = pngPicture();
    server.route("/endless.png").body(QByteArray(64 * 1024, 'e')).endless();
    server.route("/over.png").body(QByteArray(100001, 'o'));
    server.route("/at-bound.png").body(picture + QByteArray(100000 - picture.size(), '\0'));
    server.route("/small.png").body(picture);
    makeManager(2).AppendURLsToWaitingQueue(
        { link("/small.png"), link("/endless.png"), link("/over.png"), link("/at-bound.png") });
    runUntilFinished();

    EXPECT_EQ(files(), QStringList({ "at-bound.png", "small.png" }));
    EXPECT_EQ(QFileInfo(folder.filePath("at-bound.png")).size(), 100000);
    QStringList marks = grid.cells[0] + grid.cells[1];
    EXPECT_TRUE(marks.contains("- endless.png"));
    EXPECT_TRUE(marks.contains("- over.png"));
    EXPECT_EQ(window->previews.size(), 2);
}

// A large JPEG is tested while it arrives, and the test counts only when the fetch succeeds:
// one coming in slow pieces is kept and shown, one cut short is a failed fetch that leaves
// what arrived, and one that never ends is removed at the bound, its decode ended with the
// fetch.
TEST_F(DownloadRun, AJpegIsTestedAsItArrivesAndCountsOnlyWhenItsFetchSucceeds)
{
    qputenv("HARROWIN_MAX_DOWNLOAD_BYTES", "2000000");
    QImage grain(800, 600, QImage::Format_RGB32);
    for (int y = 0; y < grain.height(); ++y) {
        for (int x = 0; x < grain.width(); ++x)
            grain.setPixel(x, y, QRandomGenerator::global()->generate());
    }
    const QByteArray jpeg = picturefiles::encoded(grain, "jpeg", 90);
    // Large enough to be followed as it arrives, in pieces as the network gives them.
    ASSERT_GT(jpeg.size(), 300 * 1024);
    server.route("/slow.jpg").body(jpeg).drip(32 * 1024, 5ms);
    server.route("/cut.jpg").body(jpeg).truncate(jpeg.size() / 2);
    server.route("/endless.jpg").body(jpeg).endless();
    makeManager(3).AppendURLsToWaitingQueue(
        { link("/slow.jpg"), link("/cut.jpg"), link("/endless.jpg") });
    runUntilFinished();

    EXPECT_EQ(files(), QStringList({ "cut.jpg", "slow.jpg" }));
    EXPECT_EQ(contents("slow.jpg"), jpeg);
    EXPECT_EQ(contents("cut.jpg"), jpeg.left(jpeg.size() / 2));
    EXPECT_EQ(window->previews, QStringList({ "slow.jpg" }));
    EXPECT_EQ(window->previewSizes, QList<QSize>({ QSize(640, 480) }));
    const QStringList marks = grid.cells[0] + grid.cells[1] + grid.cells[2];
    EXPECT_TRUE(marks.contains("! slow.jpg"));
    EXPECT_TRUE(marks.contains("- cut.jpg"));
    EXPECT_TRUE(marks.contains("- endless.jpg"));
}

TEST_F(DownloadRun, ALinkIsRequestedAsTypedWithAStrayPercentEncodedOnce)
{
    server.fallback().body(pngPicture());
    makeManager(1).AppendURLsToWaitingQueue({ link("/my%20pic%.png"), link("/a b.png") });
    runUntilFinished();

    EXPECT_EQ(fetched(), QStringList({ "/a%20b.png", "/my%20pic%25.png" }));
    EXPECT_EQ(files(), QStringList({ "a b.png", "my pic%.png" }));
}

TEST(DownloadSettings, TheBoundIsAWholeNumberOfBytesOrTheDefault)
{
    struct Case
    {
        const char *setting;
        qint64 bytes;
    };
    const Case cases[] = {
        { nullptr, DownloadSettings::DefaultMaxFileBytes },
        { "", DownloadSettings::DefaultMaxFileBytes },
        { "1000", 1000 },
        { " 5000000000 ", 5000000000 },
        { "0", DownloadSettings::DefaultMaxFileBytes },
        { "-5", DownloadSettings::DefaultMaxFileBytes },
        { "2GB", DownloadSettings::DefaultMaxFileBytes },
        { "1e9", DownloadSettings::DefaultMaxFileBytes },
    };
    EXPECT_EQ(DownloadSettings::DefaultMaxFileBytes, 2147483648);
    for (const Case &c : cases) {
        if (c.setting)
            qputenv("HARROWIN_MAX_DOWNLOAD_BYTES", c.setting);
        else
            qunsetenv("HARROWIN_MAX_DOWNLOAD_BYTES");
        EXPECT_EQ(DownloadSettings::MaxFileBytes(), c.bytes) << (c.setting ? c.setting : "unset");
    }
}
