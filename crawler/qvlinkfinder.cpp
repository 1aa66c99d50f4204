#include "crawler/qvlinkfinder.h"

#include <exception>

#include <QBuffer>
#include <QLocale>
#include <QUrl>
#include <QtDebug>

#include "crawler/discoverwindowinterface.h"
#include "crawler/linkresolution.h"
#include "crawler/pagetext.h"
#include "foundation/programuseragent.h"
#include "platform/httpsocket.h"
#include "platform/md5.h"
#include "platform/prompts.h"
#include "platform/typedlink.h"

namespace {

struct MarkerPair
{
    QString start;
    QString end;
};

// Scanned in this order, so every link of one pair is sorted before any of the next.
const MarkerPair markerPairs[] = {
    { QStringLiteral("src=\""), QStringLiteral("\"") },
    { QStringLiteral("background=\""), QStringLiteral("\"") },
    { QStringLiteral("href=\""), QStringLiteral("\"") },
    { QStringLiteral("<link>"), QStringLiteral("</link>") },
    { QStringLiteral("<url>"), QStringLiteral("</url>") },
    { QStringLiteral("url(\""), QStringLiteral("\"") },
};

const char *const mediaEndings[] = { ".gif", ".jpg", ".jpeg", ".png", ".tiff" };
const char *const pageEndings[] = { ".htm", ".html", ".shtml" };
// A probed link whose Content-Type is any part of this text is a media link.
const QString mediaTypes
    = QStringLiteral("image/png, image/tiff, image/jpg, image/jpeg, application/pdf, image/bmp");
// The counts are written at most this often while links arrive; a list of thousands of links
// would otherwise repaint the window for every one.
constexpr std::chrono::milliseconds counterRefreshInterval(250);
// What holding a link costs beside its text, measured: an entry of the queue, and a listed
// link's entry here together with its row in the window.
constexpr qint64 waitingLinkOverhead = 80;
constexpr qint64 listedLinkOverhead = 512;

QVLinkFinder::GorvinStarter &gorvinStarter()
{
    static QVLinkFinder::GorvinStarter starter;
    return starter;
}

template <std::size_t N> bool endsWithAny(const QString &link, const char *const (&endings)[N])
{
    for (const char *ending : endings) {
        if (link.endsWith(QLatin1String(ending), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QByteArray digestOf(const QString &link)
{
    return MD5(link.toUtf8());
}

qint64 heldBytes(const QString &link, qint64 overhead)
{
    return link.size() * qint64(sizeof(QChar)) + overhead;
}

QString sizeText(qint64 bytes)
{
    return QLocale::c().formattedDataSize(bytes, 0, QLocale::DataSizeTraditionalFormat);
}

} // namespace

void QVLinkFinder::SetGorvinStarter(GorvinStarter starter)
{
    gorvinStarter() = std::move(starter);
}

QVLinkFinder::QVLinkFinder()
{
    myRequestLimit.setSingleShot(true);
    // Ends the request under way, which then completes as aborted.
    connect(&myRequestLimit, &QTimer::timeout, this, [this] {
        if (myHTTP)
            myHTTP->Close();
    });
    myCounterRefresh.setSingleShot(true);
    myCounterRefresh.setInterval(counterRefreshInterval);
    connect(&myCounterRefresh, &QTimer::timeout, this, [this] { FillCounterInfoField(); });
}

QVLinkFinder::~QVLinkFinder() = default;

void QVLinkFinder::SetParentWindow(DiscoverWindowInterface *window)
{
    myDiscoverWindow = dynamic_cast<QObject *>(window);
    myWindowInterface = myDiscoverWindow ? window : nullptr;
}

DiscoverWindowInterface *QVLinkFinder::parentWindow() const
{
    return myDiscoverWindow ? myWindowInterface : nullptr;
}

// The start page is fetched without dot segments, like every page found later, so that a
// link back to it counts as visited.
void QVLinkFinder::SetInitialURL(const QString &url)
{
    myWaitingURLQueue = { LinkResolution::WithoutDotSegments(url) };
    myRootURL = url;
    myRootHost = LinkResolution::GetHostFromURL(url);
    myRootDomain = LinkResolution::GetDomainFromURL(url);
}

QCoro::Task<> QVLinkFinder::Run()
{
    if (!myHTTP)
        setUpHTTP();
    myDoTerminate = false;
    // The empty link counts as visited, so an empty start link ends the crawl at once.
    myVisitedHashDict = { digestOf(QString()) };
    allLinks.Clear();
    myPagesFetched = 0;
    myHeldBytes = 0;
    for (const QString &link : std::as_const(myWaitingURLQueue))
        myHeldBytes += heldBytes(link, waitingLinkOverhead);
    myLimitsReached.clear();
    SetChasingArrowsState(true);
    // A failure ends the crawl alone; the window goes back to idle as after any other end,
    // so that it can start again and be closed.
    try {
        co_await crawl();
    } catch (const std::exception &e) {
        qWarning("The crawler stopped: %s", e.what());
    } catch (...) {
        qWarning("The crawler stopped");
    }
    // The last pass of the crawl wrote the final counts.
    myCounterRefresh.stop();
    SetStartButtonToStart();
    myDoTerminate = false;
    SetChasingArrowsState(false);
}

// The program's own User-Agent: the crawler does not pass itself off as a browser.
void QVLinkFinder::setUpHTTP()
{
    myHTTP = std::make_unique<HTTPSocket>();
    const QByteArray agent = ProgramUserAgent();
    myHTTP->setRequestHeader("User-Agent", agent);
}

QCoro::Task<> QVLinkFinder::crawl()
{
    while (!stopping() && !myWaitingURLQueue.isEmpty() && myPagesFetched < myLimits.maxPages) {
        const QString link = myWaitingURLQueue.first();
        const QByteArray digest = digestOf(link);
        if (!myVisitedHashDict.contains(digest)) {
            myVisitedHashDict.insert(digest);
            ++myPagesFetched;
            SetCurrentURLField(link);
            co_await EvalLink(link);
        }
        myHeldBytes -= heldBytes(myWaitingURLQueue.takeFirst(), waitingLinkOverhead);
        FillCounterInfoField();
        co_await yieldNow();
    }
    if (myPagesFetched >= myLimits.maxPages && !myWaitingURLQueue.isEmpty())
        limitReached(QStringLiteral("stopped at %1 pages").arg(myLimits.maxPages));
}

QCoro::Task<> QVLinkFinder::EvalLink(QString url)
{
    if (!myHTTP || url.isEmpty())
        co_return;
    const QString text = co_await fetchPage(url);
    FillCounterInfoField();
    SetInnerURLField(QStringLiteral("searching"));
    if (text.isEmpty())
        co_return;
    for (const MarkerPair &markers : markerPairs)
        co_await AddLinksInArray(url, text, markers.start, markers.end);
}

// The body whatever the status, in the character set that the page names; empty when the
// request failed, except that a page longer than the limit gives its beginning.
QCoro::Task<QString> QVLinkFinder::fetchPage(QString url)
{
    QBuffer page;
    page.open(QIODevice::WriteOnly);
    const QUrl link = TypedLink::ToUrl(url);
    const HttpResult result = co_await request(link, &page, myLimits.pageTimeoutSeconds);
    if (result.error == HttpError::TooLarge)
        limitReached(QStringLiteral("pages cut at %1").arg(sizeText(myLimits.maxPageBytes)));
    else if (!result.ok())
        co_return QString();
    co_return PageText::Decode(page.data(), result.headers.Value("Content-Type"));
}

// A GET into the sink, or a HEAD without one.
QCoro::Task<HttpResult> QVLinkFinder::request(QUrl url, QIODevice *sink, int timeoutSeconds)
{
    myRequestLimit.start(myLimits.requestLimit);
    HttpResult result;
    if (sink)
        result = co_await myHTTP->getInto(url, sink, timeoutSeconds, myLimits.maxPageBytes);
    else
        result = co_await myHTTP->GetHeaders(url, timeoutSeconds);
    myRequestLimit.stop();
    co_return result;
}

// The markers are found whatever their case. The search runs on the text itself rather than
// on a lowercased copy: lowercasing can change a text's length (a capital dotted I becomes
// two characters), which would cut the links at the wrong places.
QCoro::Task<> QVLinkFinder::AddLinksInArray(QString page, QString text, QString start, QString end)
{
    qsizetype position = 0;
    while (!stopping()) {
        const qsizetype found = text.indexOf(start, position, Qt::CaseInsensitive);
        if (found < 0)
            co_return;
        const qsizetype first = found + start.size();
        const qsizetype last = text.indexOf(end, first, Qt::CaseInsensitive);
        if (last < 0)
            co_return;
        const QString link = LinkResolution::GetCombinedLink(page, text.mid(first, last - first));
        if (!allLinks.HasKey(link) && link.startsWith(QLatin1String("http:"), Qt::CaseInsensitive))
            co_await AddLinkToWaitQueueIfPage(link);
        position = last + end.size();
        co_await yieldNow();
    }
}

QCoro::Task<> QVLinkFinder::AddLinkToWaitQueueIfPage(QString link)
{
    if (stopping())
        co_return;
    link.replace(QStringLiteral("/./"), QStringLiteral("/"));
    if (myVisitedHashDict.contains(digestOf(link)) || !link.contains(QLatin1String("://")))
        co_return;
    if (!link.contains(QLatin1String("http://"), Qt::CaseInsensitive)) {
        SetCurrentURLField(QStringLiteral("URL? ") + link);
        co_return;
    }
    if (link.contains(QLatin1String("javascript:"), Qt::CaseInsensitive) || !isInScope(link))
        co_return;
    if (endsWithAny(link, mediaEndings))
        addMediaLink(link);
    else if (endsWithAny(link, pageEndings))
        addPageLink(link);
    else
        co_await probe(link);
}

// A link that answers without headers is dropped, and so is one without a Content-Type.
QCoro::Task<> QVLinkFinder::probe(QString link)
{
    SetInnerURLField(link);
    const QUrl url = TypedLink::ToUrl(link);
    const HttpResult result = co_await request(url, nullptr, myLimits.probeTimeoutSeconds);
    if (!result.ok())
        co_return;
    const QString type = result.headers.Value("Content-Type");
    if (type.compare(QLatin1String("text/html"), Qt::CaseInsensitive) == 0)
        addPageLink(link);
    else if (!type.isEmpty() && mediaTypes.contains(type, Qt::CaseInsensitive))
        addMediaLink(link);
}

// Hosts compare without regard to case, as names on the network do.
bool QVLinkFinder::isInScope(const QString &link) const
{
    switch (myLocalitySetting) {
    case LocalityStayInDomain:
        return LinkResolution::GetDomainFromURL(link).compare(myRootDomain, Qt::CaseInsensitive)
            == 0;
    case LocalityStayOnServer:
        return LinkResolution::GetHostFromURL(link).compare(myRootHost, Qt::CaseInsensitive) == 0;
    default:
        return true;
    }
}

// Listed once: a link can reach here in a second spelling that the test before the sorting
// did not know ("/./" in its query is replaced only afterwards).
void QVLinkFinder::addMediaLink(const QString &link)
{
    if (allLinks.HasKey(link) || !hold(heldBytes(link, listedLinkOverhead)))
        return;
    allLinks.SetValue(link, QString());
    if (DiscoverWindowInterface *window = parentWindow())
        window->AddToListbox(link);
    refreshCounterSoon();
}

// A page found again before it was fetched stands in the queue again; the crawl skips the
// copies when it comes to them.
void QVLinkFinder::addPageLink(const QString &link)
{
    if (myWaitingURLQueue.size() >= myLimits.maxWaitingPages)
        limitReached(
            QStringLiteral("pages past %1 waiting not taken").arg(myLimits.maxWaitingPages));
    else if (hold(heldBytes(link, waitingLinkOverhead)))
        myWaitingURLQueue.append(link);
    refreshCounterSoon();
}

// False when the links held would pass their bound: the link is not taken. Room comes back
// as waiting pages are fetched.
bool QVLinkFinder::hold(qint64 bytes)
{
    if (myHeldBytes + bytes > myLimits.maxLinkBytes) {
        limitReached(
            QStringLiteral("links past %1 not taken").arg(sizeText(myLimits.maxLinkBytes)));
        return false;
    }
    myHeldBytes += bytes;
    return true;
}

void QVLinkFinder::limitReached(const QString &limit)
{
    if (myLimitsReached.contains(limit))
        return;
    myLimitsReached.append(limit);
    if (DiscoverWindowInterface *window = parentWindow())
        window->ShowLimitReached(limit);
}

void QVLinkFinder::refreshCounterSoon()
{
    if (!myCounterRefresh.isActive())
        myCounterRefresh.start();
}

void QVLinkFinder::MoveToGorvin() const
{
    if (allLinks.Count() == 0)
        return;
    QStringList links;
    for (qsizetype i = 0; i < allLinks.Count(); ++i)
        links.append(
            allLinks.Key(i).StringValue().replace(QLatin1Char(' '), QStringLiteral("%20")));
    if (const GorvinStarter &starter = gorvinStarter())
        starter(links);
    else
        Prompts::Current().Beep();
}

void QVLinkFinder::FillCounterInfoField()
{
    if (DiscoverWindowInterface *window = parentWindow())
        window->ShowProgress(allLinks.Count(), myWaitingURLQueue.size());
}

void QVLinkFinder::SetStartButtonToStart()
{
    if (DiscoverWindowInterface *window = parentWindow())
        window->CrawlEnded();
}

void QVLinkFinder::SetChasingArrowsState(bool visible)
{
    if (DiscoverWindowInterface *window = parentWindow())
        window->ShowCrawling(visible);
}

void QVLinkFinder::SetCurrentURLField(const QString &text)
{
    if (DiscoverWindowInterface *window = parentWindow())
        window->ShowCurrentPage(text);
}

void QVLinkFinder::SetInnerURLField(const QString &text)
{
    if (DiscoverWindowInterface *window = parentWindow())
        window->ShowInnerLink(text);
}
