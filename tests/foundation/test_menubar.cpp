#include <gtest/gtest.h>

#include <functional>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTimer>

#include "foundation/closeguard.h"
#include "foundation/frontwindowtracker.h"
#include "foundation/menubar1.h"
#include "foundation/menuhandlers.h"
#include "foundation/menurouter.h"
#include "platform/exceptions.h"
#include "tests/foundation/menutesting.h"
#include "tests/support/qtprinters.h"
#include "tests/support/recordingprompts.h"

namespace {

struct Row
{
    const char *name;
    const char *placedIn;
    const char *caption;
    const char *shortcut;
    bool autoEnable;
    const char *kind;
};

// The menu bar as it must be, row by row.
const Row expectedBar[] = {
    { "FileMenu", "", "Tasks", "", true, "menu" },
    { "FileNewGorvin", "FileMenu", "Download Multiple Images...", "Cmd+N", true, "plain" },
    { "kLFileCrawlsite", "FileMenu", "Crawl a Web-Site for Images...", "Cmd+R", true, "plain" },
    { "FileQuit", "FileMenu", "Quit", "Cmd+Q", true, "quit" },
    { "EditMenu", "", "&Edit", "", true, "menu" },
    { "EditUndo", "EditMenu", "&Undo", "Cmd+Z", true, "plain" },
    { "UntitledMenu7", "EditMenu", "-", "", true, "separator" },
    { "EditCut", "EditMenu", "Cu&t", "Cmd+X", true, "plain" },
    { "EditCopy", "EditMenu", "Copy", "Cmd+C", true, "plain" },
    { "EditPaste", "EditMenu", "Paste", "Cmd+V", true, "plain" },
    { "EditClear", "EditMenu", "Clear", "", true, "plain" },
    { "EditPrefences", "EditMenu", "Preferences...", "Cmd+,", true, "preferences" },
    { "GorvinMenu", "", "Gorvin", "", true, "menu" },
    { "WindowShowDrawer", "GorvinMenu", "Activity", "Cmd+D", true, "plain" },
    { "UntitledMenu6", "GorvinMenu", "-", "", true, "separator" },
    { "GorvinShowPreview", "GorvinMenu", "Preview", "Cmd+E", true, "plain" },
    { "GorvinSizetoFit", "GorvinMenu", "Size to Fit", "Cmd+T", true, "plain" },
    { "UntitledMenu5", "GorvinMenu", "-", "", true, "separator" },
    { "GorvinSlideshow", "GorvinMenu", "Slideshow...", "Cmd+L", true, "plain" },
    { "UntitledMenu4", "GorvinMenu", "-", "", true, "separator" },
    { "GorvinStopGorvin", "GorvinMenu", "Stop Gorvin...", "Cmd+S", true, "plain" },
    { "UntitledMenu3", "GorvinMenu", "-", "", true, "separator" },
    { "SMChoose", "GorvinMenu", "Download", "", true, "submenu" },
    { "GorvinChooselocalFolder", "SMChoose", "Choose...", "", true, "plain" },
    { "LocalFolderReveal", "SMChoose", "Reveal Download Folder", "Cmd+R", true, "plain" },
    { "CrawlerMenu", "", "Crawler", "", true, "menu" },
    { "CrawlerStopCrawler", "CrawlerMenu", "Stop Crawler...", "", false, "plain" },
    { "CrawlerDownloadmedia", "CrawlerMenu", "Download media...", "", false, "plain" },
    { "GorvinNetMenu", "", "GorvinNet", "", true, "menu" },
    { "GorvinNetWatchGorvinNet", "GorvinNetMenu", "Watch GorvinNet...", "", true, "plain" },
    { "UntitledMenu2", "GorvinNetMenu", "-", "", true, "separator" },
    { "GorvinNetPublishmyLinks", "GorvinNetMenu", "Activate GorvinNet", "", true, "plain" },
    { "HelpMenu", "", "Help", "", true, "menu" },
    { "HelpHelp", "HelpMenu", "Help", "", true, "plain" },
    { "UntitledMenu1", "HelpMenu", "-", "", true, "separator" },
    { "kLHelpFeedback", "HelpMenu", "Feedback...", "", true, "plain" },
    { "AboutHarrowin", "HelpMenu", "About Harrowin...", "", true, "application" },
    { "UntitledMenu10", "HelpMenu", "-", "", true, "application separator" },
    { "AppleCheckUpdates", "HelpMenu", "Check Updates...", "", true, "application" },
};

QString kindOf(const MenuItem &item)
{
    switch (item.Kind()) {
    case MenuItemKind::Menu:
        return "menu";
    case MenuItemKind::Submenu:
        return "submenu";
    case MenuItemKind::Plain:
        return item.IsSeparator() ? "separator" : "plain";
    case MenuItemKind::ApplicationMenu:
        return item.IsSeparator() ? "application separator" : "application";
    case MenuItemKind::Preferences:
        return "preferences";
    case MenuItemKind::Quit:
        return "quit";
    }
    return {};
}

// The names of a window's menu bar, depth first, as the user meets them.
void walk(const QList<QAction *> &actions, QStringList &names)
{
    for (QAction *action : actions) {
        if (QMenu *menu = action->menu()) {
            names.append(menu->objectName() + " [" + menu->title() + "]");
            walk(menu->actions(), names);
        } else {
            names.append(
                action->objectName() + " [" + (action->isSeparator() ? "-" : action->text()) + "]");
        }
    }
}

QStringList enabledOf(const QStringList &names)
{
    QStringList enabled;
    for (const QString &name : names) {
        if (MenuBar1::Get()->Item(name).Enabled())
            enabled.append(name);
    }
    return enabled;
}

} // namespace

TEST(MenuBar1, HoldsTheMenusAndItemsRowByRow)
{
    const auto &items = MenuBar1::Get()->Items();
    ASSERT_EQ(items.size(), std::size(expectedBar));
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Row &row = expectedBar[i];
        const MenuItem &item = *items[i];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(item.Name(), row.name);
        EXPECT_EQ(item.Parent(), row.placedIn);
        EXPECT_EQ(item.Caption(), row.caption);
        EXPECT_EQ(item.Shortcut(), row.shortcut);
        EXPECT_EQ(item.AutoEnable(), row.autoEnable);
        EXPECT_EQ(kindOf(item), row.kind);
        EXPECT_FALSE(item.Checked());
        if (QAction *action = item.Action()) {
            EXPECT_EQ(action->menuRole(), QAction::NoRole); // stays where the row puts it
            EXPECT_EQ(action->isSeparator(), item.IsSeparator());
            if (item.IsSeparator()) {
                EXPECT_EQ(action->text(), QString()); // a line, with no stray "-" drawn on it
            }
        }
    }
    EXPECT_EQ(MenuBar1::Get()->Item("LocalFolderReveal").Key(), QKeySequence("Ctrl+R"));
    EXPECT_EQ(MenuBar1::Get()->Item("EditPrefences").Key(), QKeySequence(Qt::CTRL | Qt::Key_Comma));
    EXPECT_THROW(MenuBar1::Get()->Item("FileBackupDatabase"), NilObjectException);
}

TEST(MenuBar1, EveryWindowShowsTheSameItemsInItsOwnMenuBar)
{
    QStringList journal;
    StubWindow first("First", journal);
    StubWindow second("Second", journal);
    EXPECT_EQ(MenuBar1::Get(), MenuBar1::Get());
    ASSERT_NE(first.menuBar(), second.menuBar());

    QStringList expected;
    for (const Row &row : expectedBar)
        expected.append(QString(row.name) + " [" + row.caption + "]");
    QStringList shown;
    walk(first.menuBar()->actions(), shown);
    EXPECT_EQ(shown, expected);

    // One action per item: a caption set once shows in both windows.
    QAction *preview = MenuBar1::Get()->Item("GorvinShowPreview").Action();
    const QMenu *firstGorvin = first.menuBar()->findChild<QMenu *>("GorvinMenu");
    const QMenu *secondGorvin = second.menuBar()->findChild<QMenu *>("GorvinMenu");
    EXPECT_TRUE(firstGorvin->actions().contains(preview));
    EXPECT_TRUE(secondGorvin->actions().contains(preview));
    EXPECT_EQ(preview->shortcut(), QKeySequence("Ctrl+E"));
}

TEST(MenuRouter, CommandsGoToTheFrontWindowThenTheApplication)
{
    QStringList journal;
    StubApplication app(journal);
    app.Serve("kLFileCrawlsite");
    StubWindow main("Main", journal);
    main.Serve("GorvinShowPreview");
    StubWindow crawler("Crawler", journal);
    crawler.Serve("CrawlerStopCrawler");
    MenuHandlers::Of(&crawler).SetEnableMenuItems([](MenuBar1 &bar) {
        bar.Item("CrawlerStopCrawler").SetEnabled(true);
        bar.Item("CrawlerDownloadmedia").SetEnabled(true);
    });
    const QStringList watched = { "GorvinShowPreview", "GorvinSizetoFit", "CrawlerStopCrawler",
        "CrawlerDownloadmedia", "kLFileCrawlsite", "FileNewGorvin", "FileQuit", "EditCopy" };

    bringToFront(main);
    EXPECT_EQ(
        enabledOf(watched), QStringList({ "GorvinShowPreview", "kLFileCrawlsite", "FileQuit" }));
    MenuBar1::Get()->Item("GorvinShowPreview").Action()->trigger();
    MenuBar1::Get()->Item("kLFileCrawlsite").Action()->trigger();

    bringToFront(crawler);
    EXPECT_EQ(enabledOf(watched),
        QStringList(
            { "CrawlerStopCrawler", "CrawlerDownloadmedia", "kLFileCrawlsite", "FileQuit" }));
    MenuBar1::Get()->Item("CrawlerStopCrawler").Action()->trigger();
    MenuBar1::Get()->Item("GorvinShowPreview").Action()->trigger(); // disabled: nothing

    crawler.close();
    QTest::qWait(20);
    EXPECT_EQ(
        enabledOf(watched), QStringList({ "GorvinShowPreview", "kLFileCrawlsite", "FileQuit" }));
    EXPECT_EQ(journal,
        QStringList(
            { "Main: GorvinShowPreview", "app: kLFileCrawlsite", "Crawler: CrawlerStopCrawler" }));
}

namespace {

// A line field as Linux desktops make it: Ctrl+E is "end of line", and the field claims the
// key before the shortcuts are looked up. The offscreen platform binds keys the Windows way.
class LineFieldWithEndOfLineOnCtrlE final : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    bool event(QEvent *event) override
    {
        const bool ctrlE
            = (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
            && static_cast<QKeyEvent *>(event)->keyCombination()
                == QKeyCombination(Qt::ControlModifier, Qt::Key_E);
        if (!ctrlE)
            return QLineEdit::event(event);
        if (event->type() == QEvent::KeyPress)
            end(false);
        event->accept();
        return true;
    }
};

} // namespace

// A floating window that never takes activation may show and even be made active by the
// platform (the offscreen one activates every window it shows): the window the person types
// in stays the front window. A window that does take activation becomes it.
TEST(MenuRouter, AWindowThatNeverTakesActivationNeverBecomesTheFrontWindow)
{
    QStringList journal;
    StubWindow main("Main", journal);
    main.Serve("GorvinShowPreview");
    auto *field = new LineFieldWithEndOfLineOnCtrlE("typed", &main);
    main.setCentralWidget(field);
    bringToFront(main);
    field->setFocus();

    QWidget floater(nullptr, Qt::Tool | Qt::WindowDoesNotAcceptFocus);
    floater.setAttribute(Qt::WA_ShowWithoutActivating);
    bringToFront(floater);
    EXPECT_EQ(FrontWindowTracker::Get().Front(), &main);
    EXPECT_TRUE(MenuBar1::Get()->Item("GorvinShowPreview").Enabled());
    QTest::keyClick(field, Qt::Key_E, Qt::ControlModifier);
    EXPECT_EQ(journal, QStringList({ "Main: GorvinShowPreview" }));

    StubWindow other("Other", journal);
    bringToFront(other);
    EXPECT_EQ(FrontWindowTracker::Get().Front(), &other);
    EXPECT_FALSE(MenuBar1::Get()->Item("GorvinShowPreview").Enabled());
    bringToFront(main);
    EXPECT_EQ(FrontWindowTracker::Get().Front(), &main);
}

// Keys that a focused line field claims for itself reach an enabled item; a key whose item is
// disabled, and the keys of the field's own commands and of the Edit items, stay with the
// field.
TEST(MenuRouter, AnEnabledItemsKeyReachesItFromAFocusedLineField)
{
    struct Case
    {
        const char *served; // the item the window serves, or nothing
        Qt::Key key;
        const char *fired; // journal line, or nothing
        const char *text; // the field's text afterwards
        int cursor; // the caret afterwards
    };
    const Case cases[] = {
        { "GorvinShowPreview", Qt::Key_E, "Main: GorvinShowPreview", "hello world", 0 },
        { "GorvinStopGorvin", Qt::Key_S, "Main: GorvinStopGorvin", "hello world", 0 },
        { nullptr, Qt::Key_E, nullptr, "hello world", 11 }, // Preview disabled: end of line
        { "GorvinShowPreview", Qt::Key_X, nullptr, "", 0 }, // Cut, served by the field
        { "GorvinShowPreview", Qt::Key_A, nullptr, "hello world", 11 }, // select all
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QKeySequence(c.key | Qt::ControlModifier).toString().toStdString());
        QStringList journal;
        StubWindow main("Main", journal);
        if (c.served)
            main.Serve(c.served);
        auto *field = new LineFieldWithEndOfLineOnCtrlE("hello world", &main);
        main.setCentralWidget(field);
        bringToFront(main);
        field->setFocus();
        if (c.key == Qt::Key_X)
            field->selectAll();
        else
            field->setCursorPosition(0);
        QTest::keyClick(field, c.key, Qt::ControlModifier);
        EXPECT_EQ(journal, c.fired ? QStringList(c.fired) : QStringList());
        EXPECT_EQ(field->text(), c.text);
        EXPECT_EQ(field->cursorPosition(), c.cursor);
    }
}

TEST(MenuRouter, TheSharedKeyFiresTheItemOfTheFrontWindowOrElseTheOtherOne)
{
    struct Case
    {
        const char *front;
        bool folderSet;
        const char *fired;
    };
    const Case cases[] = {
        { "Main", true, "Main: LocalFolderReveal" },
        { "Main", false, "app: kLFileCrawlsite" }, // the window disabled its item
        { "Crawler", true, "app: kLFileCrawlsite" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.front);
        QStringList journal;
        StubApplication app(journal);
        app.Serve("kLFileCrawlsite");
        StubWindow main("Main", journal);
        main.Serve("LocalFolderReveal");
        bool folderSet = !c.folderSet;
        MenuHandlers::Of(&main).SetEnableMenuItems(
            [&folderSet](MenuBar1 &bar) { bar.Item("LocalFolderReveal").SetEnabled(folderSet); });
        StubWindow crawler("Crawler", journal);
        const bool mainInFront = QString(c.front) == "Main";
        StubWindow &front = mainInFront ? main : crawler;
        bringToFront(mainInFront ? crawler : main);
        bringToFront(front);
        folderSet = c.folderSet; // changed since the menus were last prepared
        QTest::keyClick(&front, Qt::Key_R, Qt::ControlModifier);
        EXPECT_EQ(journal, QStringList(c.fired));
    }
}

TEST(MenuRouter, TheCheckMarkChangesOnlyThroughTheEnablingHook)
{
    QStringList journal;
    StubApplication app(journal);
    bool sharing = false;
    QList<bool> seenByHandler;
    MenuItem &item = MenuBar1::Get()->Item("GorvinNetPublishmyLinks");
    MenuHandlers::Of(&app).Add("GorvinNetPublishmyLinks", [&] {
        seenByHandler.append(item.Checked());
        sharing = !sharing;
    });
    MenuHandlers::Of(&app).SetEnableMenuItems(
        [&](MenuBar1 &bar) { bar.Item("GorvinNetPublishmyLinks").SetChecked(sharing); });
    MenuBar1::Get()->Router().Refresh();
    for (bool expected : { true, false, true }) {
        item.Action()->trigger();
        EXPECT_EQ(item.Checked(), expected);
        EXPECT_EQ(item.Action()->isChecked(), expected);
    }
    EXPECT_EQ(seenByHandler, QList<bool>({ false, true, false }));
}

TEST(MenuRouter, AFailingCommandGoesToTheApplicationsExceptionPath)
{
    QStringList journal;
    StubApplication app(journal);
    MenuHandlers::Of(&app).Add("HelpHelp", [] { throw NilObjectException("no help"); });
    MenuBar1::Get()->Router().Refresh();
    MenuBar1::Get()->Item("HelpHelp").Action()->trigger();
    ASSERT_TRUE(app.failure);
    EXPECT_THROW(std::rethrow_exception(app.failure), NilObjectException);
}

TEST(MenuRouter, QuitEndsTheEventLoopWithZero)
{
    QStringList journal;
    StubWindow window("Main", journal);
    bringToFront(window);
    QTimer::singleShot(0, [] { MenuBar1::Get()->Item("FileQuit").Action()->trigger(); });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(7); }); // watchdog
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(window.isVisible());
}

namespace {

class RefusingWindow final : public QMainWindow, public CloseGuard
{
public:
    bool RefusesToClose() const override { return refuses; }
    bool refuses = true;

protected:
    void closeEvent(QCloseEvent *event) override { event->setAccepted(!refuses); }
};

} // namespace

// Qt's own quit would close the first window and then stop at the refusing one.
TEST(MenuRouter, QuitIsRefusedWholeWhileAWindowRefusesToClose)
{
    RecordingPrompts prompts;
    QStringList journal;
    StubWindow first("First", journal);
    bringToFront(first);
    RefusingWindow refusing;
    bringToFront(refusing);
    QTimer::singleShot(0, [&] {
        MenuBar1::Get()->Item("FileQuit").Action()->trigger();
        EXPECT_TRUE(first.isVisible());
        EXPECT_TRUE(refusing.isVisible());
        EXPECT_EQ(prompts.log, QStringList({ "Beep" }));
        refusing.refuses = false;
        MenuBar1::Get()->Item("FileQuit").Action()->trigger();
    });
    QTimer::singleShot(5000, [] { QCoreApplication::exit(7); }); // watchdog
    EXPECT_EQ(QApplication::exec(), 0);
    EXPECT_FALSE(first.isVisible());
    EXPECT_FALSE(refusing.isVisible());
    EXPECT_EQ(prompts.log, QStringList({ "Beep" }));
}

namespace {

// A line field or a multi-line field, set up and read the same way.
struct EditTarget
{
    QWidget *widget;
    std::function<QString()> text;
    std::function<void(int, int)> select;
};

EditTarget makeTarget(bool multiLine, bool readOnly, QMainWindow &window)
{
    if (!multiLine) {
        auto *line = new QLineEdit("hello world", &window);
        line->setReadOnly(readOnly);
        return { line, [line] { return line->text(); },
            [line](int start, int length) { line->setSelection(start, length); } };
    }
    auto *edit = new QPlainTextEdit("hello world", &window);
    edit->setReadOnly(readOnly);
    return { edit, [edit] { return edit->toPlainText(); },
        [edit](int start, int length) {
            QTextCursor cursor = edit->textCursor();
            cursor.setPosition(start);
            cursor.setPosition(start + length, QTextCursor::KeepAnchor);
            edit->setTextCursor(cursor);
        } };
}

void choose(const char *item)
{
    MenuBar1::Get()->Router().Refresh();
    MenuBar1::Get()->Item(item).Action()->trigger();
}

} // namespace

TEST(MenuRouter, EditItemsServeTheFocusedFieldAndLeaveReadOnlyTextAlone)
{
    const QStringList editItems = { "EditUndo", "EditCut", "EditCopy", "EditPaste", "EditClear" };
    for (bool multiLine : { false, true }) {
        for (bool readOnly : { false, true }) {
            SCOPED_TRACE((multiLine ? "multi-line, " : "line, ")
                + std::string(readOnly ? "read-only" : "writable"));
            QStringList journal;
            StubWindow window("Main", journal);
            EditTarget field = makeTarget(multiLine, readOnly, window);
            window.setCentralWidget(field.widget);
            bringToFront(window);
            field.widget->setFocus();
            QGuiApplication::clipboard()->setText("pasted");
            field.select(6, 5);
            MenuBar1::Get()->Router().Refresh();
            EXPECT_EQ(enabledOf(editItems),
                readOnly ? QStringList({ "EditCopy" })
                         : QStringList({ "EditCut", "EditCopy", "EditPaste", "EditClear" }));

            choose("EditCut");
            EXPECT_EQ(field.text(), readOnly ? "hello world" : "hello ");
            EXPECT_EQ(QGuiApplication::clipboard()->text(), readOnly ? "pasted" : "world");
            choose("EditPaste");
            EXPECT_EQ(field.text(), "hello world");
            choose("EditUndo");
            EXPECT_EQ(field.text(), readOnly ? "hello world" : "hello ");
            field.select(0, 5);
            choose("EditClear");
            EXPECT_EQ(field.text(), readOnly ? "hello world" : " ");
            field.select(0, 1);
            choose("EditCopy");
            EXPECT_EQ(QGuiApplication::clipboard()->text(), readOnly ? "h" : " ");
        }
    }
}
