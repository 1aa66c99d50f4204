#pragma once

#include <memory>
#include <vector>

#include <QObject>

#include "foundation/menuitem.h"

class MenuRouter;
class QMainWindow;
class QMenu;
class QMenuBar;
class QWidget;

// The program's one menu bar: six menus with their items, built once, in a fixed order.
// Every window shows it in a QMenuBar of its own (a window on Linux cannot share a menu bar
// widget), and all of them show the same QAction of each item, so a caption, check mark or
// enabled state set once shows in every window. A window gets its menu bar with
//
//     MenuBar1::Get()->InstallOn(this);
//
// and serves items through its MenuHandlers; the router decides who serves a command.
class MenuBar1 final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MenuBar1)

public:
    // The one instance, built on the first call and kept while the application object lives.
    static MenuBar1 *Get();

    // Menus and items in the order built, each menu followed by its items.
    const std::vector<std::unique_ptr<MenuItem>> &Items() const { return myItems; }
    // The menu or item of that name, anywhere in the bar. A name the bar does not have is a
    // nil-object failure.
    MenuItem &Item(const QString &name) const;

    // Gives a main window its menu bar.
    void InstallOn(QMainWindow *window);
    // A menu bar for a window that places it itself (QLayout::setMenuBar).
    QMenuBar *MakeMenuBar(QWidget *parent);

    MenuRouter &Router() const { return *myRouter; }

private:
    explicit MenuBar1(QObject *parent);

    void fill(QMenu *menu, const QString &menuName);

    std::vector<std::unique_ptr<MenuItem>> myItems;
    MenuRouter *myRouter;
};
