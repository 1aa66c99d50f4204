#pragma once

#include <functional>
#include <utility>
#include <vector>

#include <QObject>
#include <QStringList>

class MenuBar1;

// The menu commands one object serves, by menu item name: the application object's, or a
// window's. A window's registry is a child of the window, so it goes when the window goes:
//
//     MenuHandlers &menus = MenuHandlers::Of(this);
//     menus.Add(QStringLiteral("GorvinShowPreview"), [this] { GorvinShowPreview_Action(); });
//     menus.SetEnableMenuItems([this](MenuBar1 &bar) { EnableMenuItems(bar); });
class MenuHandlers final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MenuHandlers)

public:
    using Handler = std::function<void()>;
    using EnableHook = std::function<void(MenuBar1 &)>;

    explicit MenuHandlers(QObject *owner);

    // The registry of the owner, made on first use.
    static MenuHandlers &Of(QObject *owner);
    // The owner's registry, or nil when it has none.
    static MenuHandlers *Find(const QObject *owner);

    // Registers the handler under the item name, replacing one registered before.
    void Add(const QString &itemName, Handler handler);
    bool Has(const QString &itemName) const;
    // Runs the handler of that name; false when there is none.
    bool Invoke(const QString &itemName) const;
    // The names in the order of registration.
    QStringList Names() const;

    // Runs each time the menus are prepared while the owner serves them: it sets check
    // marks and captions and enables the items that are not enabled automatically.
    void SetEnableMenuItems(EnableHook hook) { myEnableHook = std::move(hook); }
    void EnableMenuItems(MenuBar1 &bar) const;

private:
    const Handler *find(const QString &itemName) const;

    std::vector<std::pair<QString, Handler>> myHandlers;
    EnableHook myEnableHook;
};
