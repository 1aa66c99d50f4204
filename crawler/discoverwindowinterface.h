#pragma once

#include <QtGlobal>

class QString;

// What the crawler tells its Site Crawler window. The window implements it (it must be a
// QObject, which the crawler watches) and passes itself to QVLinkFinder::SetParentWindow;
// once the window is gone, the crawler tells nothing.
class DiscoverWindowInterface
{
public:
    virtual ~DiscoverWindowInterface() = default;

    // The busy indicator: shown while a crawl runs.
    virtual void ShowCrawling(bool crawling) = 0;
    // The page being fetched, or "URL? " and a link that the crawl does not follow.
    virtual void ShowCurrentPage(const QString &text) = 0;
    // "searching" while a page is scanned, or the link being probed.
    virtual void ShowInnerLink(const QString &text) = 0;
    // The media links found and the pages waiting to be fetched.
    virtual void ShowProgress(qsizetype mediaLinks, qsizetype waitingPages) = 0;
    // A bound has kept links or pages out of the crawl, such as "links past 256 MB not
    // taken"; each is told once a run.
    virtual void ShowLimitReached(const QString &limit) = 0;
    // Lists a found media link; the crawler sends each one once per crawl.
    virtual void AddToListbox(const QString &link) = 0;
    // The run has ended, by itself or after a stop: the window goes back to idle.
    virtual void CrawlEnded() = 0;
};
