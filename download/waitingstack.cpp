#include "download/waitingstack.h"

void WaitingStack::Push(const QString &link)
{
    myEntries.emplace_back(link);
    ++mySize;
}

void WaitingStack::Push(LinkPatternExpansion expansion)
{
    Q_ASSERT(!expansion.Refused());
    if (expansion.Remaining() == 0)
        return;
    mySize += expansion.Remaining();
    myEntries.emplace_back(std::make_unique<LinkPatternExpansion>(std::move(expansion)));
}

QString WaitingStack::TakeLast()
{
    if (myEntries.empty())
        return {};
    --mySize;
    auto &last = myEntries.back();
    if (auto *link = std::get_if<QString>(&last)) {
        QString taken = std::move(*link);
        myEntries.pop_back();
        return taken;
    }
    LinkPatternExpansion &expansion = *std::get<std::unique_ptr<LinkPatternExpansion>>(last);
    QString taken = expansion.TakeNext();
    if (expansion.Remaining() == 0)
        myEntries.pop_back();
    return taken;
}

void WaitingStack::Clear()
{
    myEntries.clear();
    mySize = 0;
}
