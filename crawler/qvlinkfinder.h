#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include <QByteArray>
#include <QPointer>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include "platform/cothread.h"
#include "platform/dictionary.h"
#include "platform/httpresult.h"

class DiscoverWindowInterface;
class HTTPSocket;
class QIODevice;
class QUrl;

// The site crawler: one crawl from a start page, breadth-first. It scans each page's text
// for links, collects the links that name pictures or PDF documents (media links), follows
// the links that name HTML pages within its scope, and tells its Site Crawler window of its
// progress through DiscoverWindowInterface. Links that show neither kind by name are probed with
// HEAD. Only http links are followed or listed. Found links are resolved without dot segments, so
// each page is fetched and each media link listed once however many routes lead to it.
//
// The window makes one for every crawl: SetParentWindow, SetInitialURL, SetLocality, Start.
// The object must outlive its run (see CoThread).
//
// What it takes from the web stays bounded (Limits): it fetches at most maxPages pages,
// reads at most maxPageBytes of a page (a longer page is scanned up to there), keeps at most
// maxWaitingPages links in its queue, holds at most maxLinkBytes of links waiting and listed,
// and gives up a request after requestLimit in all, however steadily data arrive. A normal
// site meets none of these; a bound that keeps something out is told to the window once.
class QVLinkFinder final : public CoThread
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QVLinkFinder)

public:
    enum Locality : std::int32_t {
        LocalityFollowEachLink = 1,
        LocalityStayInDomain = 2,
        LocalityStayOnServer = 3,
    };

    struct Limits
    {
        int pageTimeoutSeconds = 5; // inactivity time-out of a page's GET
        int probeTimeoutSeconds = 3; // inactivity time-out of a HEAD probe
        std::chrono::milliseconds requestLimit = std::chrono::minutes(5);
        qsizetype maxPages = 100000;
        qint64 maxPageBytes = 16 * 1024 * 1024;
        qsizetype maxWaitingPages = 1000000;
        // Of the links waiting and listed, counted as they are held: their text and their
        // entries, a listed link's row in the window included.
        qint64 maxLinkBytes = 256 * 1024 * 1024;
    };

    // Opens a new main download window and hands it the links (blanks already as "%20").
    // The main window is built above this folder, so start-up registers it.
    using GorvinStarter = std::function<void(const QStringList &urls)>;
    static void SetGorvinStarter(GorvinStarter starter);

    QVLinkFinder();
    ~QVLinkFinder() override;

    // A back reference: the window must be a QObject; once it is gone, nothing is written.
    void SetParentWindow(DiscoverWindowInterface *window);
    // The start page, taken as it stands; the queue holds it alone.
    void SetInitialURL(const QString &url);
    // One of Locality; any other value restricts nothing.
    void SetLocality(std::int32_t scope) { myLocalitySetting = scope; }
    void SetLimits(const Limits &limits) { myLimits = limits; }

    // Asks the crawl to stop; it ends at its next check, after the request under way.
    void DoTerminate() { myDoTerminate = true; }
    // Hands every media link found so far to a new main window; nothing when none was
    // found. The crawl goes on.
    void MoveToGorvin() const;
    // The pages fetched by the current or the last run.
    qsizetype PagesFetched() const { return myPagesFetched; }

protected:
    QCoro::Task<> Run() override;

private:
    void setUpHTTP();
    // Asked to stop, or the program is ending.
    bool stopping() const { return myDoTerminate || Ending(); }
    QCoro::Task<> crawl();
    QCoro::Task<> EvalLink(QString url);
    QCoro::Task<QString> fetchPage(QString url);
    QCoro::Task<HttpResult> request(QUrl url, QIODevice *sink, int timeoutSeconds);
    QCoro::Task<> AddLinksInArray(QString page, QString text, QString start, QString end);
    QCoro::Task<> AddLinkToWaitQueueIfPage(QString link);
    QCoro::Task<> probe(QString link);
    bool isInScope(const QString &link) const;
    void addMediaLink(const QString &link);
    void addPageLink(const QString &link);
    bool hold(qint64 bytes);
    void limitReached(const QString &limit);
    void refreshCounterSoon();

    void FillCounterInfoField();
    void SetStartButtonToStart();
    void SetChasingArrowsState(bool visible);
    void SetCurrentURLField(const QString &text);
    void SetInnerURLField(const QString &text);
    DiscoverWindowInterface *parentWindow() const;

    QStringList myWaitingURLQueue;
    bool myDoTerminate = false;
    std::unique_ptr<HTTPSocket> myHTTP;
    QSet<QByteArray> myVisitedHashDict;
    Dictionary allLinks;
    // A back reference: the object watches that the window still exists.
    QPointer<QObject> myDiscoverWindow;
    DiscoverWindowInterface *myWindowInterface = nullptr;
    QString myRootURL;
    // Of the start link, read once for the scope tests.
    QString myRootHost;
    QString myRootDomain;
    std::int32_t myLocalitySetting = 0;
    Limits myLimits;
    qsizetype myPagesFetched = 0;
    qint64 myHeldBytes = 0; // of the links waiting and listed
    QStringList myLimitsReached; // as told to the window
    QTimer myRequestLimit;
    QTimer myCounterRefresh;
};
