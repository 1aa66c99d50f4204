#include "app/plainlinkmanager.h"

#include "platform/singleinstance.h"

PlainLinkManager::PlainLinkManager()
{
    setObjectName(QStringLiteral("LinkManager"));
    setWindowTitle(QStringLiteral("Link Manager"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(600, 400);
}

PlainLinkManager *PlainLinkManager::Get()
{
    static SingleInstance<PlainLinkManager> instance;
    return instance.Get();
}
