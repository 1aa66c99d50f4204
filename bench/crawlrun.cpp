#include "bench/crawlrun.h"

#include <cstdio>
#include <memory>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include "bench/lagprobe.h"
#include "crawler/discoverwindow.h"
#include "crawler/discoverwindowinterface.h"
#include "crawler/qvlinkfinder.h"
#include "platform/downloadmachinery.h"

namespace {

constexpr int pollMilliseconds = 5;

struct CrawlResult
{
    qsizetype pages = -1; // not known in the window
    qsizetype listed = 0;
    qsizetype distinct = 0;
    double seconds = 0;
    qint64 longestPauseMs = -1; // measured in the window only
};

// The Site Crawler window as the crawler sees it: it only counts what it is given.
class CountingWindow final : public QObject, public DiscoverWindowInterface
{
public:
    void ShowCrawling(bool) override { }
    void ShowCurrentPage(const QString &) override { }
    void ShowInnerLink(const QString &) override { }
    void ShowProgress(qsizetype, qsizetype) override { }
    void ShowLimitReached(const QString &) override { }
    void AddToListbox(const QString &link) override
    {
        ++listed;
        distinct.insert(link);
    }
    void CrawlEnded() override { }

    qsizetype listed = 0;
    QSet<QString> distinct;
};

int usage()
{
    std::fputs("usage: harrowin-bench --crawl [--window] LINK SCOPE\n"
               "SCOPE: 1 follow each link, 2 stay in domain, 3 stay on server\n",
        stderr);
    return 2;
}

CrawlResult crawlHeadless(const QString &link, int scope)
{
    CountingWindow window;
    QVLinkFinder finder;
    finder.SetParentWindow(&window);
    finder.SetInitialURL(link);
    finder.SetLocality(scope);
    QObject::connect(
        &finder, &CoThread::Finished, QCoreApplication::instance(), &QCoreApplication::quit);
    QElapsedTimer clock;
    clock.start();
    finder.Start();
    QCoreApplication::exec();
    return { finder.PagesFetched(), window.listed, window.distinct.size(),
        clock.nsecsElapsed() / 1e9 };
}

// The rows of the pop-up for each scope.
int scopeRow(int scope)
{
    return scope == QVLinkFinder::LocalityFollowEachLink ? 0 : scope;
}

CrawlResult crawlInWindow(const QString &link, int scope)
{
    QTemporaryDir configuration;
    qputenv("XDG_CONFIG_HOME", configuration.path().toUtf8());
    QPointer<DiscoverWindow> window = new DiscoverWindow;
    window->findChild<QLineEdit *>(QStringLiteral("URLField"))->setText(link);
    window->findChild<QComboBox *>(QStringLiteral("LocalityOptionControl"))
        ->setCurrentIndex(scopeRow(scope));
    auto *button = window->findChild<QPushButton *>(QStringLiteral("StartButton"));
    auto *list = window->findChild<QListWidget *>(QStringLiteral("LinkListBox"));

    CrawlResult result;
    QElapsedTimer clock;
    LagProbe probe;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (window->State() != DiscoverWindow::CrawlState::Idle)
            return;
        result.seconds = clock.nsecsElapsed() / 1e9;
        result.listed = list->count();
        QSet<QString> distinct;
        for (int row = 0; row < list->count(); ++row)
            distinct.insert(list->item(row)->text());
        result.distinct = distinct.size();
        result.longestPauseMs = probe.LongestWaitMilliseconds();
        QCoreApplication::quit();
    });
    clock.start();
    probe.Start();
    // From the event loop, so that the probe sees how long the start itself takes.
    QTimer::singleShot(0, button, &QPushButton::click);
    poll.start(pollMilliseconds);
    QCoreApplication::exec();
    delete window;
    return result;
}

} // namespace

int RunCrawl(int argc, char **argv, double (*peakMegabytes)())
{
    const bool inWindow = argc > 2 && qstrcmp(argv[2], "--window") == 0;
    if (inWindow && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const std::unique_ptr<QCoreApplication> app = inWindow
        ? std::make_unique<QApplication>(argc, argv)
        : std::make_unique<QCoreApplication>(argc, argv);
    // The crawler's requests go through the machinery's network threads.
    DownloadMachinery machinery;
    const QStringList arguments = app->arguments().mid(inWindow ? 3 : 2);
    bool numeric = false;
    const int scope = arguments.value(1).toInt(&numeric);
    if (arguments.size() != 2 || !numeric || scope < 1 || scope > 3)
        return usage();

    const CrawlResult result
        = inWindow ? crawlInWindow(arguments.at(0), scope) : crawlHeadless(arguments.at(0), scope);
    if (result.pages >= 0)
        std::printf("pages fetched: %lld\n", static_cast<long long>(result.pages));
    std::printf("pictures listed: %lld\ndistinct pictures: %lld\nseconds: %.3f\n",
        static_cast<long long>(result.listed), static_cast<long long>(result.distinct),
        result.seconds);
    if (result.longestPauseMs >= 0)
        std::printf("longest pause of the window: %lld ms\n",
            static_cast<long long>(result.longestPauseMs));
    std::printf("peak memory: %.1f MB\n", peakMegabytes());
    return 0;
}
