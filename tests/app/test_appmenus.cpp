#include <gtest/gtest.h>

#include <functional>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "app/harrowinapp.h"
#include "app/startup.h"
#include "foundation/activitygrid.h"
#include "foundation/frontwindowtracker.h"
#include "foundation/linksharing.h"
#include "foundation/menubar1.h"
#include "foundation/menuhandlers.h"
#include "foundation/menurouter.h"
#include "linkstore/linkstoresettings.h"
#include "linkstore/qvcrypt.h"
#include "linkstore/qvmodel.h"
#include "mainwindow/gorvinwindow.h"
#include "mainwindow/aboutbox.h"
#include "mainwindow/gorvinprefswindow.h"
#include "mainwindow/helpwindow.h"
#include "online/checkversionwindow.h"
#include "online/gorvinnetwatcher.h"
#include "online/sendfeedback.h"
#include "online/sendbugreport.h"
#include "platform/database.h"
#include "platform/recordset.h"
#include "views/linkmanager.h"
#include "views/qvlistbox.h"
#include "tests/support/qtprinters.h"
#include "tests/support/recordingprompts.h"
#include "tests/support/runtask.h"
#include "tests/support/testhttpserver.h"

namespace {

// The real start-up, with its link database in a temporary folder, whose event loop is a
// test scenario.
class ScenarioStartup final : public Startup
{
public:
    explicit ScenarioStartup(std::function<void(HarrowinApp &)> scenario, bool openApp = true)
        : myScenario(std::move(scenario))
        , myOpenApp(openApp)
    {
        qputenv("HARROWIN_DATABASE_FOLDER", myDatabaseFolder.path().toUtf8());
    }

protected:
    void OpenDefaultWindow() override
    {
        // The first start tells that it made the link database; the scenarios are not about it.
        RecordingPrompts firstStart;
        Startup::OpenDefaultWindow();
    }
    void OpenApp(HarrowinApp &app) override
    {
        if (myOpenApp)
            Startup::OpenApp(app);
    }
    int RunEventLoop() override
    {
        QTest::qWait(20); // the default window comes to the front
        myScenario(*app());
        return 0;
    }

private:
    QTemporaryDir myDatabaseFolder;
    std::function<void(HarrowinApp &)> myScenario;
    bool myOpenApp;
};

class StubActivityWindow final : public QWidget, public ActivityGrid
{
public:
    void SetCell(int, int, const QString &) override { }
};

MenuItem &item(const char *name)
{
    return MenuBar1::Get()->Item(name);
}

// Chooses an item the way a click does: the menus are prepared first.
void choose(const char *name)
{
    MenuBar1::Get()->Router().Refresh();
    item(name).Action()->trigger();
}

const QString severeError = "MsgBox: Due to a severe system error, the application needs to quit."
                            "\n\nPlease send a bug report form.";

} // namespace

TEST(AppMenus, StartUpGivesTheMenuBarToTheAppAndTheDefaultWindow)
{
    RecordingPrompts prompts;
    ScenarioStartup startup([](HarrowinApp &app) {
        EXPECT_EQ(app.MenuBar(), MenuBar1::Get());
        EXPECT_EQ(MenuHandlers::Find(&app)->Names(),
            QStringList({ "AboutHarrowin", "FileNewGorvin", "EditPrefences", "AppleCheckUpdates",
                "HelpHelp", "GorvinNetWatchGorvinNet", "GorvinNetPublishmyLinks", "kLFileCrawlsite",
                "WindowShowDrawer", "kLHelpFeedback" }));

        QStringList titles;
        for (QAction *menu : LinkManager::Get()->menuBar()->actions())
            titles.append(menu->text());
        EXPECT_EQ(
            titles, QStringList({ "Tasks", "&Edit", "Gorvin", "Crawler", "GorvinNet", "Help" }));

        for (const QString &name : MenuHandlers::Find(&app)->Names())
            EXPECT_TRUE(MenuBar1::Get()->Item(name).Enabled()) << name.toStdString();
        EXPECT_EQ(item("WindowShowDrawer").Caption(), "Activity");
        EXPECT_FALSE(item("GorvinNetPublishmyLinks").Checked());
    });
    EXPECT_EQ(startup.Run(), 0);
    EXPECT_TRUE(prompts.log.isEmpty());
}

TEST(AppMenus, ActivateGorvinNetFlipsSharingAndItsCheckMark)
{
    RecordingPrompts prompts;
    ScenarioStartup startup([&prompts](HarrowinApp &app) {
        for (bool sharing : { true, false }) {
            SCOPED_TRACE(sharing);
            choose("GorvinNetPublishmyLinks");
            EXPECT_EQ(app.myGorvinNet()->GetIsSharing(), sharing);
            EXPECT_EQ(item("GorvinNetPublishmyLinks").Checked(), sharing);
            EXPECT_EQ(item("GorvinNetPublishmyLinks").Action()->isChecked(), sharing);
        }
        ASSERT_EQ(prompts.log.size(), 2);
        EXPECT_TRUE(prompts.log[0].startsWith("MsgBox: You are now sharing links.\n\n"));
        EXPECT_EQ(prompts.log[1], "MsgBox: You are no longer sharing links.");
    });
    EXPECT_EQ(startup.Run(), 0);
}

TEST(AppMenus, EachOneWindowCommandShowsItsOneWindow)
{
    RecordingPrompts prompts;
    ScenarioStartup startup([](HarrowinApp &) {
        const std::pair<const char *, std::function<QWidget *()>> commands[] = {
            { "AboutHarrowin", [] { return AboutBox::Get(); } },
            { "EditPrefences", [] { return GorvinPrefsWindow::Get(); } },
            { "AppleCheckUpdates", [] { return CheckVersionWindow::Get(); } },
            { "HelpHelp", [] { return HelpWindow::Get(); } },
            { "GorvinNetWatchGorvinNet", [] { return GorvinNetWatcher::Get(); } },
            { "kLHelpFeedback", [] { return SendFeedback::Get(); } },
        };
        for (const auto &[name, window] : commands) {
            SCOPED_TRACE(name);
            choose(name);
            QWidget *const shown = window();
            EXPECT_TRUE(shown->isVisible());
            choose(name);
            EXPECT_EQ(window(), shown);
            delete shown;
        }
    });
    EXPECT_EQ(startup.Run(), 0);
}

TEST(AppMenus, TheActivityItemReadsHideActivityWhileTheWindowIsOpen)
{
    RecordingPrompts prompts;
    ScenarioStartup startup([](HarrowinApp &app) {
        auto *activity = new StubActivityWindow;
        app.SetWorkWindow(activity);
        MenuBar1::Get()->Router().Refresh();
        EXPECT_EQ(item("WindowShowDrawer").Caption(), "Hide Activity");
        EXPECT_EQ(item("WindowShowDrawer").Action()->text(), "Hide Activity");
        delete activity; // closed by any means
        MenuBar1::Get()->Router().Refresh();
        EXPECT_EQ(item("WindowShowDrawer").Caption(), "Activity");
    });
    EXPECT_EQ(startup.Run(), 0);
}

TEST(AppMenus, TheActivityItemOpensAndClosesTheOneActivityWindow)
{
    RecordingPrompts prompts;
    ScenarioStartup startup([](HarrowinApp &app) {
        choose("WindowShowDrawer");
        QPointer<QWidget> activity = dynamic_cast<QWidget *>(app.theWorkWindow());
        ASSERT_TRUE(activity);
        EXPECT_TRUE(activity->isVisible());
        EXPECT_EQ(item("WindowShowDrawer").Caption(), "Hide Activity");
        choose("WindowShowDrawer");
        EXPECT_EQ(app.theWorkWindow(), nullptr);
        MenuBar1::Get()->Router().Refresh();
        EXPECT_EQ(item("WindowShowDrawer").Caption(), "Activity");
        QTest::qWait(10); // the closed window goes on the next turn
        EXPECT_FALSE(activity);
    });
    EXPECT_EQ(startup.Run(), 0);
}

TEST(AppMenus, NewMainWindowsComeFromTheMenuAndFromGetWithItsLink)
{
    RecordingPrompts prompts;
    QTemporaryDir downloads;
    prompts.folderAnswer = downloads.path();
    ScenarioStartup startup([](HarrowinApp &) {
        choose("FileNewGorvin");
        choose("FileNewGorvin");
        QList<QPointer<GorvinWindow>> windows;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *gorvin = qobject_cast<GorvinWindow *>(window))
                windows.append(gorvin);
        }
        ASSERT_EQ(windows.size(), 2);
        for (const QPointer<GorvinWindow> &window : windows) {
            EXPECT_TRUE(window->isVisible());
            EXPECT_EQ(window->findChild<QLineEdit *>("URLField")->text(), "");
        }

        // "Get..." opens one more with the selected link, ready to start.
        LinkManager *manager = LinkManager::Get();
        auto *list = manager->findChild<QTableView *>("QueriesListBox");
        list->selectRow(0);
        const QString link = manager->findChild<QLineEdit *>("LinkURLField")->text();
        ASSERT_FALSE(link.isEmpty());
        manager->findChild<QPushButton *>("BevelButton2")->click();
        GorvinWindow *got = nullptr;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            auto *gorvin = qobject_cast<GorvinWindow *>(window);
            if (gorvin && !windows.contains(gorvin))
                got = gorvin;
        }
        ASSERT_TRUE(got);
        windows.append(got);
        EXPECT_TRUE(got->isVisible());
        EXPECT_EQ(got->findChild<QLineEdit *>("URLField")->text(), link);
        EXPECT_TRUE(got->findChild<QPushButton *>("StartBevellButton")->isEnabled());

        for (const QPointer<GorvinWindow> &window : windows)
            window->close();
        QTest::qWait(10);
        for (const QPointer<GorvinWindow> &window : windows)
            EXPECT_FALSE(window);
    });
    EXPECT_EQ(startup.Run(), 0);
    // The first window asked for the folder; the others took it from the preferences.
    EXPECT_EQ(prompts.log,
        QStringList({ "MsgBox: Please select a folder to save files to.",
            "SelectFolder: Please select a folder to save files to." }));
}

// Longer than Qt's fields take unless told: nothing is cut on the way to a download.
TEST(AppMenus, ALinkOfAnyLengthGoesWholeThroughTheLinkManagerAndGet)
{
    RecordingPrompts prompts;
    QTemporaryDir downloads;
    prompts.folderAnswer = downloads.path();
    ScenarioStartup startup([](HarrowinApp &) {
        const QString prefix = "http://www.example.com/";
        const QString link = prefix + QString(100000 - prefix.size() - 7, 'a') + "%3d.jpg";
        ASSERT_EQ(link.size(), 100000);
        QVCrypt crypt;
        crypt.Init(LinkStoreSettings::Password());
        const QString file = QDir(LinkStoreSettings::DatabaseFolder()).filePath("Links.qvHR");
        const auto stored = [&] {
            Database database;
            EXPECT_TRUE(database.Open(file));
            const auto rows = database.Select("select url from link where rowid = 1");
            return rows ? QString::fromUtf8(crypt.Decode(rows->Field(1))) : QString();
        };
        LinkManager *manager = LinkManager::Get();
        auto *list = manager->findChild<QVListBox *>("QueriesListBox");
        list->GetModel()->SetDataForKey("link.url", "1", link.toUtf8());
        ASSERT_EQ(stored(), link);
        list->selectRow(0);
        auto *field = manager->findChild<QLineEdit *>("LinkURLField");
        EXPECT_EQ(field->text(), link);
        // An edit: the scheme selected and deleted.
        field->setSelection(0, 7);
        QTest::keyClick(field, Qt::Key_Backspace);
        const QString edited = link.mid(7);
        EXPECT_EQ(field->text(), edited);
        EXPECT_EQ(stored(), edited);

        manager->findChild<QPushButton *>("BevelButton2")->click();
        QPointer<GorvinWindow> got;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *gorvin = qobject_cast<GorvinWindow *>(window))
                got = gorvin;
        }
        ASSERT_TRUE(got);
        EXPECT_EQ(got->findChild<QLineEdit *>("URLField")->text(), edited);
        got->close();
        QTest::qWait(10);
        EXPECT_FALSE(got);
    });
    EXPECT_EQ(startup.Run(), 0);
}

// Opening the Activity window with its key while typing in a main window leaves that window
// in front: its items stay enabled and its keys, Ctrl+E from the link field included, act.
TEST(AppMenus, TheActivityWindowLeavesTheMenusAndKeysWithTheMainWindow)
{
    RecordingPrompts prompts;
    QTemporaryDir downloads;
    prompts.folderAnswer = downloads.path();
    ScenarioStartup startup([](HarrowinApp &app) {
        choose("FileNewGorvin");
        GorvinWindow *main = nullptr;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (auto *gorvin = qobject_cast<GorvinWindow *>(window))
                main = gorvin;
        }
        ASSERT_TRUE(main);
        main->activateWindow();
        QTest::qWait(20);
        auto *field = main->findChild<QLineEdit *>("URLField");
        field->setFocus();
        QTest::keyClicks(field, "http://h/p%2d.jpg");
        field->setSelection(0, 4);
        QGuiApplication::clipboard()->setText("pasted");

        QTest::keyClick(field, Qt::Key_D, Qt::ControlModifier);
        QTest::qWait(20);
        auto *activity = dynamic_cast<QWidget *>(app.theWorkWindow());
        ASSERT_TRUE(activity);
        EXPECT_TRUE(activity->isVisible());
        EXPECT_EQ(FrontWindowTracker::Get().Front(), main);
        for (const char *name : { "GorvinShowPreview", "GorvinSizetoFit", "GorvinStopGorvin",
                 "EditCut", "EditCopy", "EditPaste" })
            EXPECT_TRUE(item(name).Enabled()) << name;

        ASSERT_TRUE(item("GorvinShowPreview").Checked());
        field->setCursorPosition(3);
        QTest::keyClick(field, Qt::Key_E, Qt::ControlModifier);
        EXPECT_FALSE(item("GorvinShowPreview").Checked());
        EXPECT_EQ(field->cursorPosition(), 3);
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier); // the field's own command
        EXPECT_EQ(field->selectedText(), "http://h/p%2d.jpg");

        activity->close();
        main->close();
        QTest::qWait(10);
    });
    EXPECT_EQ(startup.Run(), 0);
}

// Quit while a report is on its way is refused before any window closes: the Link Manager,
// the one window of its kind that nothing opens again, stays.
TEST(AppMenus, QuitWhileAReportIsSentClosesNoWindow)
{
    RecordingPrompts prompts;
    testsupport::TestHttpServer server;
    server.route("/emu.php").silent();
    qputenv("HARROWIN_SERVER", server.url().toString().toUtf8());
    ScenarioStartup startup([&](HarrowinApp &) {
        // Qt closes windows in no fixed order: with several open, the report is rarely first.
        for (const char *command :
            { "AboutHarrowin", "HelpHelp", "GorvinNetWatchGorvinNet", "kLHelpFeedback" })
            choose(command);
        QList<QPointer<QWidget>> windows;
        for (QWidget *window : QApplication::topLevelWidgets()) {
            if (window->isVisible())
                windows.append(window);
        }
        ASSERT_EQ(windows.size(), 5);
        QPointer<SendFeedback> report = SendFeedback::Get();
        report->findChild<QPushButton *>("PushButton1")->click();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return server.requests().size() == 1; }, testsupport::hangGuardMs));

        QTimer::singleShot(0, [&] {
            choose("FileQuit");
            for (const QPointer<QWidget> &window : windows)
                EXPECT_TRUE(window && window->isVisible());
            EXPECT_EQ(prompts.log, QStringList({ "Beep" }));
            QCoreApplication::exit(0);
        });
        QTimer::singleShot(testsupport::hangGuardMs, [] { QCoreApplication::exit(7); }); // watchdog
        EXPECT_EQ(QApplication::exec(), 0);
        delete report; // ends the send with it
    });
    EXPECT_EQ(startup.Run(), 0);
}

TEST(AppMenus, SharingChosenBeforeInitEndsThroughTheUnhandledPath)
{
    RecordingPrompts prompts;
    ScenarioStartup startup(
        [&prompts](HarrowinApp &app) {
            EXPECT_EQ(app.myGorvinNet(), nullptr);
            choose("GorvinNetPublishmyLinks");
            EXPECT_FALSE(item("GorvinNetPublishmyLinks").Checked());
            // The bug report holds the failure; closing it ends the program.
            SendBugReport *report = SendBugReport::Get();
            ASSERT_TRUE(report->isVisible());
            EXPECT_EQ(report->findChild<QLineEdit *>("ErrorMessage")->text().right(6), "'[NOE]");
            EXPECT_EQ(prompts.log, QStringList({ severeError }));
            report->close();
            EXPECT_EQ(prompts.log, QStringList({ severeError, "Quit: -1" }));
        },
        false);
    EXPECT_EQ(startup.Run(), 0);
}

TEST(AppMenus, EnableMenuItemsWithoutAMenuBarIsReportedByTheGuard)
{
    RecordingPrompts prompts;
    HarrowinApp app;
    app.EnableMenuItems();
    EXPECT_EQ(
        prompts.log, QStringList({ "MsgBox: NilObjectException in Window1.EventHandlers.Open" }));
}

TEST(AppMenus, TheProgramStaysUpUntilTerminatedAndThenExitsWithZero)
{
    QTemporaryDir databaseFolder;
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("HARROWIN_DATABASE_FOLDER", databaseFolder.path());
    program.setProcessEnvironment(environment);
    program.setProcessChannelMode(QProcess::MergedChannels);
    program.start(HARROWIN_PROGRAM, {});
    ASSERT_TRUE(program.waitForStarted(testsupport::hangGuardMs));
    EXPECT_FALSE(program.waitForFinished(3000)) << program.readAll().toStdString();
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(testsupport::hangGuardMs));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << program.readAll().toStdString();
}
