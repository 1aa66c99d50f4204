/*
 * Drives the floating activity grid and the sheet that waits for running downloads, using a test
 * server whose held responses keep workers busy until they are released. Windows are opened,
 * toggled and closed through fromEventLoop or shown directly, and runUntil then waits for a state
 * to be reached. QPointer turns null once Qt deletes the object, which is how the tests see that a
 * closed window is really gone. Where downloads take part, the workers' progress is read back from
 * the grid's cells or the sheet's text.
 */
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "download/waitforworkerswindow.h"
#include "download/workwindow.h"
#include "tests/download/downloadfixture.h"

using namespace downloadtest;

namespace {

QString cell(const QPointer<WorkWindow> &window, int row, int column)
{
    const auto *grid = window->findChild<QTableWidget *>("ThreadsListBox");
    return grid->item(row, column)->text();
}

class WindowsRun : public DownloadRun
{
protected:
    void SetUp() override
    {
        DownloadRun::SetUp();
        app.grid = nullptr;
    }

    QPointer<WorkWindow> openActivity()
    {
        // Toggle closes a window that is already open, so call this only while none is.
        fromEventLoop(&WorkWindow::Toggle);
        return dynamic_cast<WorkWindow *>(app.theWorkWindow());
    }
};

} // namespace

TEST_F(WindowsRun, ActivityOpensWithAFreshGridAndTheCommandTogglesIt)
{
    QPointer<WorkWindow> activity = openActivity();
    ASSERT_TRUE(activity);
    EXPECT_TRUE(activity->isVisible());
    EXPECT_EQ(activity->windowTitle(), "Activity");
    // It floats: a tool window that asks to stay above the program's windows, since not every
    // window manager keeps a tool window of no one window above the others.
    EXPECT_EQ(activity->windowType(), Qt::Tool);
    EXPECT_TRUE(activity->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    const auto *grid = activity->findChild<QTableWidget *>("ThreadsListBox");
    ASSERT_EQ(grid->rowCount(), 7);
    ASSERT_EQ(grid->columnCount(), 5);
    // Cells are numbered row by row: 30 is row 6, column 0, the last one to start as idle, and 31
    // to 34, the rest of that row, start empty.
    for (int i = 0; i < 35; ++i)
        EXPECT_EQ(cell(activity, i / 5, i % 5), i <= 30 ? "Idle.." : "") << i;

    // Writes outside the grid go nowhere.
    activity->SetCell(7, 0, "x");
    activity->SetCell(0, 5, "x");
    activity->SetCell(-1, 0, "x");
    activity->SetCell(6, 4, "last");
    EXPECT_EQ(cell(activity, 6, 4), "last");

    fromEventLoop(&WorkWindow::Toggle);
    runUntil([&] { return activity.isNull(); });
    EXPECT_EQ(app.theWorkWindow(), nullptr);
    activity = openActivity();
    EXPECT_EQ(cell(activity, 6, 4), "");
    fromEventLoop([&] { activity->close(); });
    EXPECT_EQ(app.theWorkWindow(), nullptr);
    runUntil([&] { return activity.isNull(); });
}

TEST_F(WindowsRun, ActivityShowsLiveMarksAndDropsThemOnceClosed)
{
    server.route("/slow.png").body(pngPicture()).held();
    server.route("/fast.png").body("no picture");
    QPointer<WorkWindow> activity = openActivity();
    // The last link is taken first, so worker 0 gets the held slow.png and worker 1 gets fast.png,
    // whose body is no picture.
    makeManager(2).AppendURLsToWaitingQueue({ link("/fast.png"), link("/slow.png") });

    // Worker 0 shows its fetch while worker 1 has already ended.
    runUntil([&] { return cell(activity, 0, 0) == " slow.png"; });
    // Three dots and a space mark a worker that has ended. The two-dot text is what the grid
    // starts with, and the third cell keeps it because there is no third worker.
    runUntil([&] { return cell(activity, 0, 1) == "Idle... "; });
    EXPECT_EQ(cell(activity, 0, 0), " slow.png");
    server.release("/slow.png");
    runUntilFinished();
    EXPECT_EQ(cell(activity, 0, 0), "Idle... ");
    EXPECT_EQ(cell(activity, 0, 2), "Idle..");

    fromEventLoop([&] { activity->close(); });
    runUntil([&] { return activity.isNull(); });
    // slow.png is no longer held, so this fetch runs through with no grid to show it. The name is
    // already taken, hence the second file slow.-1.png.
    manager->AppendURLsToWaitingQueue({ link("/slow.png") });
    runUntil([this] { return window->notices == 2; });
    EXPECT_EQ(files(), QStringList({ "slow.-1.png", "slow.png" }));
}

TEST_F(WindowsRun, WaitSheetFollowsTheCountAndClosesWhenNoWorkerIsLeft)
{
    server.route("/a.png").body(pngPicture()).held();
    server.route("/b.png").body(pngPicture()).held();
    // There are three workers but only two links, and the sheet counts busy workers, so it starts
    // at 2.
    makeManager(3).AppendURLsToWaitingQueue({ link("/a.png"), link("/b.png") });
    QWidget host;
    host.show();
    QPointer<WaitForWorkersWindow> sheet = WaitForWorkersWindow::Instance();
    EXPECT_EQ(WaitForWorkersWindow::Instance(), sheet);
    QSignalSpy finished(sheet.data(), &QDialog::finished);
    sheet->SetGorvinManager(manager);
    sheet->StartPolling();
    sheet->ShowModalWithin(&host);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
    const auto *text = sheet->findChild<QLabel *>("MainText");
    EXPECT_EQ(text->text(), "");

    runUntil([&] { return text->text() == "Waiting for 2 downloads to finish..."; });
    server.release("/a.png");
    runUntil([&] { return text->text() == "Waiting for 1 downloads to finish..."; });
    EXPECT_FALSE(sheet.isNull());
    server.release("/b.png");
    runUntil([&] { return sheet.isNull(); });
    EXPECT_EQ(finished.size(), 1);
    EXPECT_EQ(manager->GetNrOfActiveWorkers(), 0);
    EXPECT_NE(WaitForWorkersWindow::Instance(), nullptr);
}

TEST_F(WindowsRun, ForceQuitAndEscapeCloseTheSheetWhileDownloadsGoOn)
{
    server.fallback().body(pngPicture()).held();
    makeManager(2).AppendURLsToWaitingQueue({ link("/a.png"), link("/b.png") });
    auto host = std::make_unique<QWidget>();
    host->show();
    // The first pass clicks the button, the second presses Escape. Each waits for the deletion, so
    // that Instance() gives the next pass a new sheet and not the one being closed.
    for (const bool escape : { false, true }) {
        QPointer<WaitForWorkersWindow> sheet = WaitForWorkersWindow::Instance();
        QSignalSpy finished(sheet.data(), &QDialog::finished);
        sheet->SetGorvinManager(manager);
        sheet->StartPolling();
        sheet->ShowModalWithin(host.get());
        fromEventLoop([&] {
            if (escape)
                QTest::keyClick(sheet, Qt::Key_Escape);
            else
                sheet->findChild<QPushButton *>("PushButton1")->click();
        });
        EXPECT_EQ(finished.size(), 1);
        runUntil([&] { return sheet.isNull(); });
    }
    EXPECT_EQ(manager->GetNrOfActiveWorkers(), 2);

    // The main window closes after the sheet; its workers finish on their own.
    server.release();
    host.reset();
    window.reset();
    // The manager outlives the window and goes away after its workers, so the files are looked at
    // only once its pointer is null.
    runUntil([this] { return manager.isNull(); });
    EXPECT_EQ(files(), QStringList({ "a.png", "b.png" }));
}

TEST(WaitSheet, WithoutAManagerClosesAtTheFirstTick)
{
    QWidget host;
    host.show();
    QPointer<WaitForWorkersWindow> sheet = WaitForWorkersWindow::Instance();
    EXPECT_EQ(sheet->size(), QSize(415, 96));
    EXPECT_EQ(sheet->findChild<QPushButton *>("PushButton1")->text(), "Force Quit");
    EXPECT_FALSE(sheet->findChild<QPushButton *>("PushButton1")->autoDefault());
    sheet->StartPolling();
    sheet->ShowModalWithin(&host);
    QElapsedTimer clock;
    clock.start();
    runUntil([&] { return sheet.isNull(); });
    // The clock starts after polling does, so it may read slightly less than the poll interval.
    // The lower bound shows that the sheet waits for a tick and does not close at once.
    EXPECT_GE(clock.elapsed(), 250);
}
