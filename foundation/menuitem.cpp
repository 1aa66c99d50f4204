#include "foundation/menuitem.h"

#include <QAction>

namespace {

QKeySequence keyOf(QString shortcut)
{
    return QKeySequence::fromString(shortcut.replace(QLatin1String("Cmd+"), QLatin1String("Ctrl+")),
        QKeySequence::PortableText);
}

} // namespace

MenuItem::MenuItem(Settings settings, QObject *actionOwner)
    : my(std::move(settings))
    , myKey(keyOf(my.shortcut))
{
    if (IsMenu())
        return;
    // A separator's "-" is the model's mark only: some styles draw an action's text even
    // on a separator line.
    myAction = new QAction(IsSeparator() ? QString() : my.caption, actionOwner);
    myAction->setObjectName(my.name);
    myAction->setSeparator(IsSeparator());
    myAction->setShortcut(myKey);
    // Shortcuts act in every window of the program, as a menu bar that belongs to the whole
    // application would; a disabled action takes no key.
    myAction->setShortcutContext(Qt::ApplicationShortcut);
    // Keeps Qt from moving About, Preferences and Quit into a platform application menu.
    myAction->setMenuRole(QAction::NoRole);
}

void MenuItem::SetCaption(const QString &caption)
{
    my.caption = caption;
    if (myAction)
        myAction->setText(caption);
}

bool MenuItem::Enabled() const
{
    return !myAction || myAction->isEnabled();
}

void MenuItem::SetEnabled(bool enabled)
{
    if (myAction)
        myAction->setEnabled(enabled);
}

void MenuItem::SetChecked(bool checked)
{
    myChecked = checked;
    if (!myAction)
        return;
    // Only a checked item is checkable, so choosing an unchecked one never ticks it; Qt's own
    // flip of a checked one is undone when the menus are refreshed after the command.
    myAction->setCheckable(checked);
    myAction->setChecked(checked);
}
