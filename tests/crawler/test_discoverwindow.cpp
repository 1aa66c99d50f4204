#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyleOptionComboBox>
#include <QTest>

#include <gtest/gtest.h>

#include "crawler/discoverwindow.h"
#include "crawler/qvlinkfinder.h"
#include "foundation/menubar1.h"
#include "foundation/menurouter.h"
#include "tests/foundation/menutesting.h"
#include "tests/support/qtprinters.h"
#include "tests/support/recordingprompts.h"
#include "tests/support/runtask.h"
#include "tests/support/testhttpserver.h"
#include "views/qveditfield.h"

using namespace std::chrono_literals;

namespace {

const QString refusal = QStringLiteral("MsgBox: Please stop the crawler first.\n\nWhile the "
                                       "crawler is downloading data, the window can't be closed.");

// A Site Crawler window in front, a local server and a recording hand-off.
class SiteCrawler : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QVLinkFinder::SetGorvinStarter(
            [this](const QStringList &urls) { handedOver.append(urls); });
        window = new DiscoverWindow;
        EXPECT_TRUE(window->isVisible());
        bringToFront(*window);
        startButton = control<QPushButton>("StartButton");
        downloadButton = control<QPushButton>("DownloadButton");
        field = control<QVEditField>("URLField");
        scope = control<QComboBox>("LocalityOptionControl");
        list = control<QListWidget>("LinkListBox");
    }
    void TearDown() override
    {
        delete window;
        QVLinkFinder::SetGorvinStarter({});
    }

    template <typename Control = QWidget> Control *control(const char *name) const
    {
        auto *found = window->findChild<Control *>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return found;
    }
    QString text(const char *name) const { return control<QLabel>(name)->text(); }

    // Written out rather than through QUrl, which would decode "%20".
    QString link(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server.port()).arg(path);
    }
    void type(const QString &text) { QTest::keyClicks(field, text); }
    // In the event loop itself: a crawl yields after every link, and QTest::qWaitFor would
    // sleep between any two of them.
    void waitForIdle()
    {
        testsupport::runUntil(
            [this] { return window->State() == DiscoverWindow::CrawlState::Idle; });
    }

    static MenuItem &item(const char *name) { return MenuBar1::Get()->Item(QLatin1String(name)); }
    // Chooses the item as a person does: the menu is updated when it opens.
    static void choose(const char *name)
    {
        MenuBar1::Get()->Router().Refresh();
        item(name).Action()->trigger();
    }
    // The two Crawler items as the menu shows them after an update.
    static QString crawlerMenu()
    {
        MenuBar1::Get()->Router().Refresh();
        const auto state = [](const MenuItem &item) {
            return item.Caption() + (item.Enabled() ? " (on)" : " (off)");
        };
        return state(item("CrawlerStopCrawler")) + ", " + state(item("CrawlerDownloadmedia"));
    }

    // Each row of the pop-up fits the text area of the closed pop-up, as the style lays it out.
    void expectRowsShowWhole() const
    {
        QStyleOptionComboBox option;
        option.initFrom(scope);
        option.frame = true;
        const QRect room = scope->style()->subControlRect(
            QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, scope);
        for (int row = 0; row < scope->count(); ++row) {
            EXPECT_LE(scope->fontMetrics().horizontalAdvance(scope->itemText(row)), room.width())
                << scope->itemText(row).toStdString();
        }
    }

    testsupport::TestHttpServer server;
    RecordingPrompts prompts;
    QList<QStringList> handedOver;
    QPointer<DiscoverWindow> window;
    QPushButton *startButton = nullptr;
    QPushButton *downloadButton = nullptr;
    QVEditField *field = nullptr;
    QComboBox *scope = nullptr;
    QListWidget *list = nullptr;
};

} // namespace

TEST_F(SiteCrawler, OpensIdleAndTheFieldEnablesStart)
{
    EXPECT_EQ(window->windowTitle(), "Site Crawler");
    EXPECT_EQ(list->count(), 0);
    EXPECT_EQ(startButton->text(), "Start");
    EXPECT_FALSE(startButton->isEnabled());
    EXPECT_FALSE(downloadButton->isEnabled());
    EXPECT_EQ(text("CurrentURLField"), "Idle");
    EXPECT_EQ(text("InnerURLField"), "Idle");
    EXPECT_EQ(text("CounterInfoField"), " ");
    EXPECT_TRUE(control("MainChasingArrows")->isHidden());
    ASSERT_EQ(scope->count(), 4);
    EXPECT_EQ(scope->itemText(0), "Follow each link");
    EXPECT_TRUE(scope->itemText(2).startsWith("Stay in domain [e.g. "));
    EXPECT_TRUE(scope->itemText(3).startsWith("Stay on server [e.g. "));
    EXPECT_EQ(scope->currentIndex(), 3);
    expectRowsShowWhole();
    // The pop-up is enabled from the start, also once the menus follow the window.
    EXPECT_TRUE(scope->isEnabled());
    EXPECT_EQ(crawlerMenu(), "Start Crawler (off), Download media... (off)");
    EXPECT_TRUE(scope->isEnabled());

    type("h");
    EXPECT_TRUE(startButton->isEnabled());
    EXPECT_TRUE(scope->isEnabled());
    EXPECT_EQ(crawlerMenu(), "Start Crawler (on), Download media... (off)");
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_FALSE(startButton->isEnabled());
    EXPECT_FALSE(scope->isEnabled());

    // With another window in front, neither Crawler item is served.
    type("h");
    QMainWindow other;
    MenuBar1::Get()->InstallOn(&other);
    bringToFront(other);
    EXPECT_EQ(crawlerMenu(), "Start Crawler (off), Download media... (off)");
}

TEST_F(SiteCrawler, CrawlsInTheChosenScopeAndHandsTheLinksOn)
{
    const QString domain = QStringLiteral("http://127.1.0.1:%1/d.png").arg(server.port());
    const QString other = QStringLiteral("http://localhost:%1/e.png").arg(server.port());
    server.route("/index.html")
        .header("Content-Type", "text/html")
        .body(("<img src=\"a b.jpg\"><img src=\"c.png\"><img src=\"" + domain + "\"><img src=\""
            + other + "\">")
                  .toUtf8());
    scope->setCurrentIndex(2);
    scope->setCurrentIndex(1); // the separator keeps the scope
    type(link("/index.html"));
    startButton->click();
    EXPECT_EQ(startButton->text(), "Stop");
    EXPECT_FALSE(scope->isEnabled());
    EXPECT_EQ(crawlerMenu(), "Stop Crawler (on), Download media... (off)");
    // A menu update follows the enabled Stop button, so a scope for the next crawl can be chosen.
    EXPECT_TRUE(scope->isEnabled());
    waitForIdle();

    QStringList rows;
    for (int row = 0; row < list->count(); ++row)
        rows.append(list->item(row)->text());
    EXPECT_EQ(rows, QStringList({ link("/a b.jpg"), link("/c.png"), domain }));
    EXPECT_TRUE(startButton->isEnabled());
    EXPECT_TRUE(scope->isEnabled());
    EXPECT_TRUE(downloadButton->isEnabled());
    EXPECT_TRUE(control("MainChasingArrows")->isHidden());
    EXPECT_EQ(text("CounterInfoField"), "3 images found, 0 pages waiting");
    EXPECT_EQ(text("CurrentURLField"), "'" + link("/index.html") + "'");
    EXPECT_EQ(text("InnerURLField"), "'searching'");
    EXPECT_EQ(crawlerMenu(), "Start Crawler (on), Download media... (on)");

    choose("CrawlerDownloadmedia");
    downloadButton->click();
    const QStringList links = { link("/a%20b.jpg"), link("/c.png"), domain };
    EXPECT_EQ(handedOver, QList<QStringList>({ links, links }));
    EXPECT_EQ(list->count(), 3);

    // A new crawl starts from an empty list, even from the menu.
    choose("CrawlerStopCrawler");
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(downloadButton->isEnabled());
    waitForIdle();
    EXPECT_EQ(list->count(), 3);
}

TEST_F(SiteCrawler, StopsOnRequestAndRefusesToCloseUntilIdle)
{
    server.route("/slow.html").delay(400ms).body("<a href=\"next.html\"><img src=\"x.png\">");
    type(link("/slow.html"));
    startButton->click();
    window->close();
    EXPECT_EQ(prompts.log, QStringList({ refusal }));
    EXPECT_TRUE(window->isVisible());

    choose("CrawlerStopCrawler");
    EXPECT_EQ(startButton->text(), "Wait...");
    EXPECT_FALSE(startButton->isEnabled());
    EXPECT_FALSE(scope->isEnabled());
    EXPECT_EQ(crawlerMenu(), "About to stop crawler (off), Download media... (off)");
    window->close();
    EXPECT_EQ(prompts.log, QStringList({ refusal, refusal }));

    // Typing while it stops enables the button, which then only repeats the request.
    type("/");
    EXPECT_TRUE(startButton->isEnabled());
    startButton->click();
    EXPECT_EQ(startButton->text(), "Wait...");
    EXPECT_FALSE(startButton->isEnabled());

    waitForIdle();
    EXPECT_TRUE(startButton->isEnabled());
    EXPECT_TRUE(scope->isEnabled());
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_EQ(list->count(), 0);
    window->close();
    EXPECT_TRUE(QTest::qWaitFor([this] { return window.isNull(); }, testsupport::hangGuardMs));
    EXPECT_EQ(prompts.log.size(), 2);
}

TEST_F(SiteCrawler, AnEmptyFieldBlocksTheStopAndThenOnlyBeeps)
{
    server.route("/slow.html").delay(300ms).body("<img src=\"x.png\">");
    type(link("/slow.html"));
    startButton->click();
    field->clear();
    EXPECT_EQ(startButton->text(), "Stop");
    EXPECT_FALSE(startButton->isEnabled());
    EXPECT_EQ(crawlerMenu(), "Stop Crawler (off), Download media... (off)");

    waitForIdle();
    EXPECT_TRUE(startButton->isEnabled());
    startButton->click();
    EXPECT_EQ(prompts.log, QStringList({ "Beep" }));
    EXPECT_EQ(startButton->text(), "Start");
    EXPECT_EQ(list->count(), 1);
}

TEST_F(SiteCrawler, ListsLinksOnStripedRowsAndOpensTheSelectedOne)
{
    window->AddToListbox(QString());
    EXPECT_EQ(list->count(), 0);
    EXPECT_FALSE(downloadButton->isEnabled());
    for (int row = 0; row < 6; ++row)
        window->AddToListbox(QStringLiteral("http://h/%1.png").arg(row));
    EXPECT_TRUE(downloadButton->isEnabled());

    // The list lays its rows out on the next turn of the event loop.
    ASSERT_TRUE(QTest::qWaitFor([this] { return list->visualItemRect(list->item(5)).isValid(); },
        testsupport::hangGuardMs));
    const QImage shot = list->viewport()->grab().toImage();
    for (int row = 0; row < 6; ++row) {
        const QRect rect = list->visualItemRect(list->item(row));
        const QColor expected = row % 2 == 1 ? QColor(0xE1, 0xEB, 0xFF) : QColor(Qt::white);
        EXPECT_EQ(shot.pixelColor(rect.right() - 2, rect.center().y()), expected) << row;
    }

    // A double-click on no row selects none and opens nothing.
    QWidget *viewport = list->viewport();
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(5, viewport->height() - 3));
    EXPECT_TRUE(prompts.log.isEmpty());
    // The first click of a double-click selects the row.
    const QPoint second = list->visualItemRect(list->item(1)).center();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, second);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, second);
    EXPECT_EQ(prompts.log, QStringList({ "ShowURL: http://h/1.png" }));
}

// A page of thousands of pictures reaches the list in a few batches rather than one row (and
// one layout of the whole list) at a time, each link once and in the order found.
TEST_F(SiteCrawler, ListsAPageOfThousandsOfLinksInBatches)
{
    constexpr int count = 5000;
    QByteArray html;
    for (int i = 0; i < count; ++i)
        html += "<img src=\"p" + QByteArray::number(i) + ".jpg\"><img src=\"./p"
            + QByteArray::number(i) + ".jpg\">";
    server.route("/index.html").body(html);
    int inserts = 0;
    QObject::connect(list->model(), &QAbstractItemModel::rowsInserted, [&] { ++inserts; });
    type(link("/index.html"));
    startButton->click();
    waitForIdle();

    ASSERT_EQ(list->count(), count);
    for (int row : { 0, 1, count - 1 })
        EXPECT_EQ(list->item(row)->text(), link(QStringLiteral("/p%1.jpg").arg(row)));
    EXPECT_LT(inserts, count / 10);
    EXPECT_EQ(
        text("CounterInfoField"), QStringLiteral("%1 images found, 0 pages waiting").arg(count));
}

// The counter goes on to name each bound that kept something out of the crawl, here a page
// longer than the crawler reads, until the next crawl.
TEST_F(SiteCrawler, TheCounterNamesTheBoundsReachedUntilTheNextCrawl)
{
    server.route("/huge.html").body("<img src=\"a.png\">" + QByteArray(17 * 1024 * 1024, ' '));
    server.route("/small.html").body("<img src=\"b.png\">");
    type(link("/huge.html"));
    startButton->click();
    waitForIdle();

    EXPECT_EQ(text("CounterInfoField"), "1 images found, 0 pages waiting; pages cut at 16 MB");

    field->clear();
    type(link("/small.html"));
    startButton->click();
    waitForIdle();
    EXPECT_EQ(text("CounterInfoField"), "1 images found, 0 pages waiting");
}

// At the end of the program a window may go while its crawl runs: the crawl stops and its
// thread goes once it has ended.
TEST_F(SiteCrawler, AWindowDestroyedDuringACrawlLeavesItToEnd)
{
    server.route("/slow.html").delay(300ms).body("<img src=\"x.png\"><a href=\"next.html\">");
    type(link("/slow.html"));
    startButton->click();
    delete window;
    QTest::qWait(600);
    EXPECT_EQ(server.requests().size(), 1);
}
