#include "foundation/menuhandlers.h"

MenuHandlers::MenuHandlers(QObject *owner) : QObject(owner)
{
    setObjectName(QStringLiteral("MenuHandlers"));
}

MenuHandlers &MenuHandlers::Of(QObject *owner)
{
    if (MenuHandlers *existing = Find(owner))
        return *existing;
    return *new MenuHandlers(owner);
}

MenuHandlers *MenuHandlers::Find(const QObject *owner)
{
    return owner ? owner->findChild<MenuHandlers *>(QString(), Qt::FindDirectChildrenOnly)
                 : nullptr;
}

void MenuHandlers::Add(const QString &itemName, Handler handler)
{
    if (const Handler *existing = find(itemName))
        *const_cast<Handler *>(existing) = std::move(handler);
    else
        myHandlers.emplace_back(itemName, std::move(handler));
}

bool MenuHandlers::Has(const QString &itemName) const
{
    return find(itemName) != nullptr;
}

bool MenuHandlers::Invoke(const QString &itemName) const
{
    const Handler *handler = find(itemName);
    if (!handler)
        return false;
    // A copy: the handler may close its window, and with it this registry, while it runs.
    const Handler running = *handler;
    running();
    return true;
}

QStringList MenuHandlers::Names() const
{
    QStringList names;
    for (const auto &entry : myHandlers)
        names.append(entry.first);
    return names;
}

void MenuHandlers::EnableMenuItems(MenuBar1 &bar) const
{
    if (myEnableHook)
        myEnableHook(bar);
}

const MenuHandlers::Handler *MenuHandlers::find(const QString &itemName) const
{
    for (const auto &entry : myHandlers) {
        if (entry.first == itemName)
            return &entry.second;
    }
    return nullptr;
}
