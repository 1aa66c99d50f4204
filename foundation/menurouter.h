#pragma once

#include <QObject>
#include <QPointer>

class FrontWindowTracker;
class MenuBar1;
class MenuHandlers;
class MenuItem;
class QMenu;
class QWidget;

// Routes a chosen item by its name: to the front window's handler, else to the application
// object's; the Edit items without a handler go to the focused text field, and Quit asks the
// application to quit. The same rule decides enabling: an auto-enabled item is enabled
// exactly when someone serves it. Enabling, check marks and captions are recomputed before a
// menu shows, when the front window changes, after every command and before a key that is an
// item's shortcut is looked up, so a shortcut never acts on a stale state.
class MenuRouter final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MenuRouter)

public:
    MenuRouter(MenuBar1 &bar, FrontWindowTracker &tracker, QObject *parent);

    // The application object's handlers, served after the front window's. An exception
    // from a handler or an enabling hook is reported as a failure that nothing handled.
    void SetApplication(MenuHandlers *handlers);

    // Recomputes enabling, check marks and captions now.
    void Refresh();
    // Refreshes before the menu shows.
    void Watch(QMenu *menu);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void dispatch(const QString &itemName);
    void serveByDefault(const QString &itemName);
    void quit();
    void refreshNow();
    bool isServed(const QString &itemName, const MenuHandlers *front) const;
    void assignSharedKeys(const MenuHandlers *front);
    MenuItem *keyOwner(const MenuItem &item, const MenuHandlers *front) const;
    MenuHandlers *frontHandlers() const;
    QWidget *editTarget() const;
    bool isItemKey(const QEvent *event) const;
    const MenuItem *enabledItemOfKey(const QEvent *event) const;

    MenuBar1 &myBar;
    FrontWindowTracker &myTracker;
    QPointer<MenuHandlers> myAppHandlers;
};
