#pragma once

#include <QKeySequence>
#include <QString>

class QAction;
class QObject;

// How the platform places an item. Linux has no application menu, so every kind stays in
// the menu it was built in; the kind is kept because the model names it.
enum class MenuItemKind {
    Menu,
    Submenu,
    Plain,
    ApplicationMenu,
    Preferences,
    Quit,
};

// One menu or item of the one menu bar. Items carry one QAction that every window's menu
// bar shows; menus and submenus have none, since each window builds its own QMenu for them.
// A caption of "-" makes the item a separator.
class MenuItem final
{
public:
    struct Settings
    {
        QString name;
        QString parent; // empty for a menu of the bar
        MenuItemKind kind;
        bool autoEnable;
        QString caption;
        QString shortcut; // "Cmd+N" form; empty when the item has none
    };

    MenuItem(Settings settings, QObject *actionOwner);
    Q_DISABLE_COPY_MOVE(MenuItem)

    const QString &Name() const { return my.name; }
    const QString &Parent() const { return my.parent; }
    MenuItemKind Kind() const { return my.kind; }
    bool AutoEnable() const { return my.autoEnable; }
    const QString &Shortcut() const { return my.shortcut; }
    // The shortcut as a key sequence, Cmd read as Ctrl.
    QKeySequence Key() const { return myKey; }
    bool IsSeparator() const { return my.caption == QLatin1String("-"); }
    bool IsMenu() const
    {
        return my.kind == MenuItemKind::Menu || my.kind == MenuItemKind::Submenu;
    }

    const QString &Caption() const { return my.caption; }
    void SetCaption(const QString &caption);
    bool Enabled() const;
    void SetEnabled(bool enabled);
    // The check mark as the program set it; Qt's flip of a chosen action does not count.
    bool Checked() const { return myChecked; }
    void SetChecked(bool checked);

    // Nil for menus and submenus.
    QAction *Action() const { return myAction; }

private:
    Settings my;
    QKeySequence myKey;
    QAction *myAction = nullptr;
    bool myChecked = false;
};
