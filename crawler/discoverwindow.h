#pragma once

#include <cstdint>
#include <memory>

#include <QMainWindow>
#include <QStringList>
#include <QTimer>

#include "crawler/discoverwindowinterface.h"

class MenuBar1;
class QComboBox;
class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;
class QVEditField;
class QVLinkFinder;
class WindowLayout;

// The Site Crawler window: the user types a start page, chooses a scope and starts a crawl;
// the crawler thread tells it its progress and every media link that it finds. A double-click
// opens a found link in the browser; "Download" (or the menu command "Download media...")
// hands all found links to a new main window.
//
// The window keeps its crawl state (CrawlState) and shows it as the caption of StartButton:
// "Start" while idle, "Stop" while a crawl runs, "Wait..." after a stop was asked for and
// before the crawl has ended. The window refuses to close unless it is idle. Every window is
// made anew, shows itself when made and deletes itself when it closes; nobody keeps a
// reference.
class DiscoverWindow final : public QMainWindow, public DiscoverWindowInterface
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DiscoverWindow)

public:
    DiscoverWindow();
    ~DiscoverWindow() override;

    enum class CrawlState { Idle, Crawling, Stopping };

    // Starts a new crawl while idle (only a beep while URLField is empty), otherwise asks the
    // running crawl to stop. Returns at once in both cases.
    void HandleStartStop();
    CrawlState State() const { return myState; }

    // What the crawler tells the window.
    void ShowCrawling(bool crawling) override;
    // The two texts show what they are given in single quotes.
    void ShowCurrentPage(const QString &text) override;
    void ShowInnerLink(const QString &text) override;
    void ShowProgress(qsizetype mediaLinks, qsizetype waitingPages) override;
    // The counter goes on to name every bound reached in this crawl.
    void ShowLimitReached(const QString &limit) override;
    // Appends a non-empty link to LinkListBox and enables DownloadButton. Rows are added in
    // batches a few times a second and when the crawl ends, so that a list of thousands of
    // links is laid out a few times rather than once per link.
    void AddToListbox(const QString &link) override;
    // StartButton reads "Start" again, enabled, with the scope enabled and the busy
    // indicator hidden.
    void CrawlEnded() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Releases a crawler: at once when its run has ended, else once it has (the window is
    // going while a crawl runs), after asking it to stop.
    struct FinderRelease
    {
        void operator()(QVLinkFinder *finder) const;
    };

    void makeFieldAndList(WindowLayout &layout);
    void makeStatusTexts(WindowLayout &layout);
    void makeButtonsAndScope(WindowLayout &layout);
    void connectControls();
    void registerMenuHandlers();

    void URLField_TextChange();
    void LinkListBox_DoubleClick();
    void DownloadButton_Action();
    void LocalityOptionControl_Open();
    void LocalityOptionControl_Change();
    bool CancelClose();
    void EnableMenuItems(MenuBar1 &bar);
    void startCrawl();
    void requestStop();
    void setState(CrawlState state);
    void listPendingLinks();
    void showCounter();

    QVEditField *URLField = nullptr;
    QListWidget *LinkListBox = nullptr;
    QLabel *CurrentURLField = nullptr;
    QLabel *CounterInfoField = nullptr;
    QProgressBar *MainChasingArrows = nullptr;
    QLabel *InnerURLField = nullptr;
    QPushButton *DownloadButton = nullptr;
    QPushButton *StartButton = nullptr;
    QComboBox *LocalityOptionControl = nullptr;
    std::unique_ptr<QVLinkFinder, FinderRelease> myLinkFinder;
    std::int32_t myLocalitySetting = 0;
    CrawlState myState = CrawlState::Idle;
    QStringList myPendingLinks;
    QString myProgress = QStringLiteral(" ");
    QStringList myLimitsReached;
    QTimer myListing;
};
