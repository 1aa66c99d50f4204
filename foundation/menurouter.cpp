#include "foundation/menurouter.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QWidget>

#include "foundation/closeguard.h"
#include "foundation/frontwindowtracker.h"
#include "foundation/menubar1.h"
#include "foundation/menuhandlers.h"
#include "foundation/standardediting.h"
#include "platform/prompts.h"
#include "platform/unhandledfailure.h"

namespace {

const QString quitItem = QStringLiteral("FileQuit");

} // namespace

MenuRouter::MenuRouter(MenuBar1 &bar, FrontWindowTracker &tracker, QObject *parent)
    : QObject(parent)
    , myBar(bar)
    , myTracker(tracker)
{
    for (const auto &item : myBar.Items()) {
        if (QAction *action = item->Action()) {
            const QString name = item->Name();
            connect(action, &QAction::triggered, this, [this, name] { dispatch(name); });
        }
    }
    connect(&myTracker, &FrontWindowTracker::FrontChanged, this, &MenuRouter::Refresh);
    qApp->installEventFilter(this);
    Refresh();
}

void MenuRouter::SetApplication(MenuHandlers *handlers)
{
    myAppHandlers = handlers;
}

void MenuRouter::Refresh()
{
    RunGuarded([this] { refreshNow(); });
}

void MenuRouter::Watch(QMenu *menu)
{
    connect(menu, &QMenu::aboutToShow, this, &MenuRouter::Refresh);
}

bool MenuRouter::eventFilter(QObject *, QEvent *event)
{
    // Qt offers a key to the focused widget as a shortcut override before it looks the key
    // up among the shortcuts: the last moment to bring enabling up to date.
    if (event->type() != QEvent::ShortcutOverride || !isItemKey(event))
        return false;
    Refresh();
    // A focused text field claims keys such as Ctrl+E (end of line) for itself; an enabled
    // item's key goes to the item instead. The Edit items' keys stay with the field, which
    // serves them as the items would, along with its own key commands.
    const MenuItem *item = enabledItemOfKey(event);
    return item && !StandardEditing::IsEditItem(item->Name());
}

void MenuRouter::dispatch(const QString &itemName)
{
    RunGuarded([&] {
        MenuHandlers *front = frontHandlers();
        if (front && front->Invoke(itemName))
            return;
        if (myAppHandlers && myAppHandlers->Invoke(itemName))
            return;
        serveByDefault(itemName);
    });
    Refresh();
}

// What no handler serves: text editing of the focused field, and Quit.
void MenuRouter::serveByDefault(const QString &itemName)
{
    if (StandardEditing::IsEditItem(itemName))
        StandardEditing::Serve(itemName, editTarget());
    else if (itemName == quitItem)
        quit();
}

// Qt's quit closes the windows one by one and stops at the first that refuses, after it has
// closed the others: a window that would refuse is asked first, and the quit is refused whole.
void MenuRouter::quit()
{
    for (QWidget *window : QApplication::topLevelWidgets()) {
        const auto *guard = dynamic_cast<const CloseGuard *>(window);
        if (window->isVisible() && guard && guard->RefusesToClose()) {
            Prompts::Current().Beep();
            window->raise();
            return;
        }
    }
    QCoreApplication::quit();
}

void MenuRouter::refreshNow()
{
    MenuHandlers *front = frontHandlers();
    for (const auto &item : myBar.Items()) {
        if (!item->IsMenu() && !item->IsSeparator())
            item->SetEnabled(item->AutoEnable() && isServed(item->Name(), front));
    }
    if (myAppHandlers)
        myAppHandlers->EnableMenuItems(myBar);
    if (front)
        front->EnableMenuItems(myBar);
    assignSharedKeys(front);
}

bool MenuRouter::isServed(const QString &itemName, const MenuHandlers *front) const
{
    if ((front && front->Has(itemName)) || (myAppHandlers && myAppHandlers->Has(itemName)))
        return true;
    if (StandardEditing::IsEditItem(itemName))
        return StandardEditing::CanServe(itemName, editTarget());
    return itemName == quitItem;
}

// Two items may carry the same shortcut. Qt fires neither of two enabled actions with one
// key, so only one of them holds the key at a time: the first enabled one that the front
// window serves, else the first enabled one.
void MenuRouter::assignSharedKeys(const MenuHandlers *front)
{
    for (const auto &item : myBar.Items()) {
        if (QAction *action = item->Action(); action && !item->Key().isEmpty())
            action->setShortcut(
                keyOwner(*item, front) == item.get() ? item->Key() : QKeySequence());
    }
}

MenuItem *MenuRouter::keyOwner(const MenuItem &item, const MenuHandlers *front) const
{
    MenuItem *first = nullptr;
    MenuItem *firstEnabled = nullptr;
    for (const auto &other : myBar.Items()) {
        if (other->Key() != item.Key())
            continue;
        if (!first)
            first = other.get();
        if (!other->Enabled())
            continue;
        if (front && front->Has(other->Name()))
            return other.get();
        if (!firstEnabled)
            firstEnabled = other.get();
    }
    // With none enabled the first one shows the key; a disabled action takes none.
    return firstEnabled ? firstEnabled : first;
}

MenuHandlers *MenuRouter::frontHandlers() const
{
    return MenuHandlers::Find(myTracker.Front());
}

QWidget *MenuRouter::editTarget() const
{
    QWidget *front = myTracker.Front();
    return front ? front->focusWidget() : nullptr;
}

bool MenuRouter::isItemKey(const QEvent *event) const
{
    const QKeySequence key(static_cast<const QKeyEvent *>(event)->keyCombination());
    for (const auto &item : myBar.Items()) {
        if (!item->Key().isEmpty() && item->Key() == key)
            return true;
    }
    return false;
}

// The item that the key fires now: of two items with one key, only one holds it.
const MenuItem *MenuRouter::enabledItemOfKey(const QEvent *event) const
{
    const QKeySequence key(static_cast<const QKeyEvent *>(event)->keyCombination());
    for (const auto &item : myBar.Items()) {
        const QAction *action = item->Action();
        if (action && action->isEnabled() && action->shortcut() == key)
            return item.get();
    }
    return nullptr;
}
