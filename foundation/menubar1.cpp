#include "foundation/menubar1.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

#include "foundation/frontwindowtracker.h"
#include "foundation/menurouter.h"
#include "platform/exceptions.h"

namespace {

struct Row
{
    const char *name;
    const char *parent;
    MenuItemKind kind;
    bool autoEnable;
    const char *caption;
    const char *shortcut;
};

using K = MenuItemKind;

// The whole bar, in the order shown. Names are the keys by which windows and the
// application object serve the items.
constexpr Row bar[] = {
    { "FileMenu", "", K::Menu, true, "Tasks", "" },
    { "FileNewGorvin", "FileMenu", K::Plain, true, "Download Multiple Images...", "Cmd+N" },
    { "kLFileCrawlsite", "FileMenu", K::Plain, true, "Crawl a Web-Site for Images...", "Cmd+R" },
    { "FileQuit", "FileMenu", K::Quit, true, "Quit", "Cmd+Q" },
    { "EditMenu", "", K::Menu, true, "&Edit", "" },
    { "EditUndo", "EditMenu", K::Plain, true, "&Undo", "Cmd+Z" },
    { "UntitledMenu7", "EditMenu", K::Plain, true, "-", "" },
    { "EditCut", "EditMenu", K::Plain, true, "Cu&t", "Cmd+X" },
    { "EditCopy", "EditMenu", K::Plain, true, "Copy", "Cmd+C" },
    { "EditPaste", "EditMenu", K::Plain, true, "Paste", "Cmd+V" },
    { "EditClear", "EditMenu", K::Plain, true, "Clear", "" },
    { "EditPrefences", "EditMenu", K::Preferences, true, "Preferences...", "Cmd+," },
    { "GorvinMenu", "", K::Menu, true, "Gorvin", "" },
    { "WindowShowDrawer", "GorvinMenu", K::Plain, true, "Activity", "Cmd+D" },
    { "UntitledMenu6", "GorvinMenu", K::Plain, true, "-", "" },
    { "GorvinShowPreview", "GorvinMenu", K::Plain, true, "Preview", "Cmd+E" },
    { "GorvinSizetoFit", "GorvinMenu", K::Plain, true, "Size to Fit", "Cmd+T" },
    { "UntitledMenu5", "GorvinMenu", K::Plain, true, "-", "" },
    { "GorvinSlideshow", "GorvinMenu", K::Plain, true, "Slideshow...", "Cmd+L" },
    { "UntitledMenu4", "GorvinMenu", K::Plain, true, "-", "" },
    { "GorvinStopGorvin", "GorvinMenu", K::Plain, true, "Stop Gorvin...", "Cmd+S" },
    { "UntitledMenu3", "GorvinMenu", K::Plain, true, "-", "" },
    { "SMChoose", "GorvinMenu", K::Submenu, true, "Download", "" },
    { "GorvinChooselocalFolder", "SMChoose", K::Plain, true, "Choose...", "" },
    { "LocalFolderReveal", "SMChoose", K::Plain, true, "Reveal Download Folder", "Cmd+R" },
    { "CrawlerMenu", "", K::Menu, true, "Crawler", "" },
    { "CrawlerStopCrawler", "CrawlerMenu", K::Plain, false, "Stop Crawler...", "" },
    { "CrawlerDownloadmedia", "CrawlerMenu", K::Plain, false, "Download media...", "" },
    { "GorvinNetMenu", "", K::Menu, true, "GorvinNet", "" },
    { "GorvinNetWatchGorvinNet", "GorvinNetMenu", K::Plain, true, "Watch GorvinNet...", "" },
    { "UntitledMenu2", "GorvinNetMenu", K::Plain, true, "-", "" },
    { "GorvinNetPublishmyLinks", "GorvinNetMenu", K::Plain, true, "Activate GorvinNet", "" },
    { "HelpMenu", "", K::Menu, true, "Help", "" },
    { "HelpHelp", "HelpMenu", K::Plain, true, "Help", "" },
    { "UntitledMenu1", "HelpMenu", K::Plain, true, "-", "" },
    { "kLHelpFeedback", "HelpMenu", K::Plain, true, "Feedback...", "" },
    { "AboutHarrowin", "HelpMenu", K::ApplicationMenu, true, "About Harrowin...", "" },
    { "UntitledMenu10", "HelpMenu", K::ApplicationMenu, true, "-", "" },
    { "AppleCheckUpdates", "HelpMenu", K::ApplicationMenu, true, "Check Updates...", "" },
};

} // namespace

MenuBar1::MenuBar1(QObject *parent) : QObject(parent)
{
    setObjectName(QStringLiteral("MenuBar1"));
    for (const Row &row : bar) {
        myItems.push_back(std::make_unique<MenuItem>(
                MenuItem::Settings { QString::fromLatin1(row.name), QString::fromLatin1(row.parent),
                                     row.kind, row.autoEnable, QString::fromLatin1(row.caption),
                                     QString::fromLatin1(row.shortcut) },
                this));
    }
    myRouter = new MenuRouter(*this, FrontWindowTracker::Get(), this);
}

MenuBar1 *MenuBar1::Get()
{
    static QPointer<MenuBar1> instance;
    if (!instance)
        instance = new MenuBar1(qApp);
    return instance;
}

MenuItem &MenuBar1::Item(const QString &name) const
{
    for (const auto &item : myItems) {
        if (item->Name() == name)
            return *item;
    }
    throw NilObjectException(QStringLiteral("The menu bar has no item named ") + name);
}

void MenuBar1::InstallOn(QMainWindow *window)
{
    window->setMenuBar(MakeMenuBar(window));
}

QMenuBar *MenuBar1::MakeMenuBar(QWidget *parent)
{
    auto *menuBar = new QMenuBar(parent);
    menuBar->setObjectName(objectName());
    for (const auto &item : myItems) {
        if (item->Kind() != MenuItemKind::Menu)
            continue;
        QMenu *menu = menuBar->addMenu(item->Caption());
        menu->setObjectName(item->Name());
        fill(menu, item->Name());
    }
    return menuBar;
}

void MenuBar1::fill(QMenu *menu, const QString &menuName)
{
    myRouter->Watch(menu);
    for (const auto &item : myItems) {
        if (item->Parent() != menuName)
            continue;
        if (item->Kind() == MenuItemKind::Submenu) {
            QMenu *submenu = menu->addMenu(item->Caption());
            submenu->setObjectName(item->Name());
            fill(submenu, item->Name());
        } else {
            menu->addAction(item->Action());
        }
    }
}
