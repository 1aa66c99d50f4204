#pragma once

#include <functional>

#include <QObject>
#include <QStringList>

#include "crawler/discoverwindowinterface.h"

namespace crawlertest {

// The Site Crawler window as the crawler sees it: what it is told, in order, as lines of
// "crawling", "idle", "current <text>", "inner <text>", "progress <links> <pages>",
// "limit <text>" and "ended"; found links go to their own list.
class FakeDiscoverWindow final : public QObject, public DiscoverWindowInterface
{
    Q_OBJECT

public:
    void ShowCrawling(bool crawling) override
    {
        told.append(crawling ? QStringLiteral("crawling") : QStringLiteral("idle"));
    }
    void ShowCurrentPage(const QString &text) override { told.append("current " + text); }
    void ShowInnerLink(const QString &text) override { told.append("inner " + text); }
    void ShowProgress(qsizetype mediaLinks, qsizetype waitingPages) override
    {
        progress = QStringLiteral("%1 %2").arg(mediaLinks).arg(waitingPages);
        told.append("progress " + progress);
    }
    void ShowLimitReached(const QString &limit) override { told.append("limit " + limit); }
    void AddToListbox(const QString &link) override
    {
        listed.append(link);
        if (onAdd)
            onAdd();
    }
    void CrawlEnded() override { told.append(QStringLiteral("ended")); }

    // What the lines of one kind carried, in order ("current" gives the texts of the current
    // page); the states and "ended" give themselves.
    QStringList toldOf(const QString &kind) const
    {
        QStringList carried;
        for (const QString &line : told) {
            if (line == kind)
                carried.append(line);
            else if (line.startsWith(kind + ' '))
                carried.append(line.mid(kind.size() + 1));
        }
        return carried;
    }

    QStringList told;
    QStringList listed;
    // The last counts, as "<links> <pages>".
    QString progress;
    std::function<void()> onAdd;
};

} // namespace crawlertest
