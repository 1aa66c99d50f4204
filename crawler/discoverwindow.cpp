#include "crawler/discoverwindow.h"

#include <chrono>

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>

#include "crawler/qvlinkfinder.h"
#include "foundation/menubar1.h"
#include "foundation/menuhandlers.h"
#include "foundation/windowlayout.h"
#include "platform/prompts.h"
#include "platform/unhandledfailure.h"
#include "views/qveditfield.h"

namespace {

const QSize contentSize(551, 464);
const QColor oddRowColour(0xE1, 0xEB, 0xFF);
// How long found links wait before they are listed together.
constexpr std::chrono::milliseconds listingInterval(100);

} // namespace

DiscoverWindow::DiscoverWindow()
{
    setObjectName(QStringLiteral("DiscoverWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Site Crawler"));
    MenuBar1::Get()->InstallOn(this);
    auto *content = new QWidget(this);
    WindowLayout::SetWindowLook(content);
    WindowLayout layout(content, contentSize);
    setCentralWidget(content);
    makeFieldAndList(layout);
    makeStatusTexts(layout);
    makeButtonsAndScope(layout);
    resize(contentSize.width(), contentSize.height() + menuBar()->sizeHint().height());
    LocalityOptionControl_Open();
    connectControls();
    registerMenuHandlers();
    show();
}

DiscoverWindow::~DiscoverWindow() = default;

void DiscoverWindow::FinderRelease::operator()(QVLinkFinder *finder) const
{
    if (!finder->IsRunning()) {
        delete finder;
        return;
    }
    finder->DoTerminate();
    connect(finder, &CoThread::Finished, finder, &QObject::deleteLater);
}

void DiscoverWindow::makeFieldAndList(WindowLayout &layout)
{
    URLField
        = layout.Place<QVEditField>("URLField", { 82, 10, 449, 21 }, WindowLayout::LeftTopRight);
    URLField->setToolTip(QStringLiteral(
        "URL of the page to start crawling.\n\nThe application starts crawling at this URL, "
        "searches for images and moves on to links found on this page."));
    WindowLayout::SetBlackOnWhite(URLField);
    layout.Separator("Separator1", { 0, 76, 551, 4 }, WindowLayout::LeftTopRight);
    LinkListBox
        = layout.Place<QListWidget>("LinkListBox", { 0, 137, 551, 288 }, WindowLayout::AllEdges);
    LinkListBox->setToolTip(QStringLiteral("Discovered media links/URLs.\n\nDouble-click to "
                                           "open an item using your favorite browser."));
    LinkListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    LinkListBox->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LinkListBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    LinkListBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    LinkListBox->setDragDropMode(QAbstractItemView::NoDragDrop);
    // Every row is one line of text: the list need not measure each one to lay them out.
    LinkListBox->setUniformItemSizes(true);
    // Rows alternate from a white first row; the selection is drawn over them.
    LinkListBox->setAlternatingRowColors(true);
    WindowLayout::SetColour(LinkListBox, QPalette::Base, Qt::white);
    WindowLayout::SetColour(LinkListBox, QPalette::AlternateBase, oddRowColour);
}

void DiscoverWindow::makeStatusTexts(WindowLayout &layout)
{
    CurrentURLField
        = layout.Place<QLabel>("CurrentURLField", { 20, 87, 458, 20 }, WindowLayout::LeftTopRight);
    CurrentURLField->setText(QStringLiteral("Idle"));
    CurrentURLField->setToolTip(QStringLiteral("Current page link/URL"));
    CounterInfoField = layout.Place<QLabel>(
        "CounterInfoField", { 134, 436, 397, 20 }, WindowLayout::LeftRightBottom);
    CounterInfoField->setText(myProgress);
    CounterInfoField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    MainChasingArrows
        = layout.BusyIndicator("MainChasingArrows", { 515, 87, 16, 16 }, WindowLayout::TopRight);
    InnerURLField
        = layout.Place<QLabel>("InnerURLField", { 34, 104, 492, 21 }, WindowLayout::LeftTopRight);
    InnerURLField->setText(QStringLiteral("Idle"));
    InnerURLField->setToolTip(QStringLiteral("Discovered link of current page"));
    layout.Place<QLabel>("StaticText2", { 20, 104, 18, 21 }, WindowLayout::LeftTopRight)
        ->setText(QStringLiteral("..."));
}

void DiscoverWindow::makeButtonsAndScope(WindowLayout &layout)
{
    DownloadButton = layout.PushButton("DownloadButton", { 10, 436, 102, 22 },
        QStringLiteral("Download"), WindowLayout::LeftBottom);
    DownloadButton->setToolTip(QStringLiteral("Downloads all discovered items."));
    DownloadButton->setEnabled(false);
    StartButton = layout.PushButton(
        "StartButton", { 10, 10, 60, 22 }, QStringLiteral("Start"), WindowLayout::LeftTop);
    StartButton->setToolTip(QStringLiteral("Starts the crawling process."));
    StartButton->setEnabled(false);
    for (QPushButton *button : { DownloadButton, StartButton })
        button->setFocusPolicy(Qt::NoFocus);
    LocalityOptionControl = layout.Place<QComboBox>(
        "LocalityOptionControl", { 82, 44, 221, 20 }, WindowLayout::LeftTop);
    auto *label = layout.Place<QLabel>("StaticText1", { 10, 44, 60, 20 }, WindowLayout::LeftTop);
    label->setText(QStringLiteral("Locality"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void DiscoverWindow::connectControls()
{
    connect(URLField, &QLineEdit::textChanged, this,
        [this] { RunGuarded([this] { URLField_TextChange(); }); });
    connect(StartButton, &QPushButton::clicked, this,
        [this] { RunGuarded([this] { HandleStartStop(); }); });
    connect(DownloadButton, &QPushButton::clicked, this,
        [this] { RunGuarded([this] { DownloadButton_Action(); }); });
    connect(LocalityOptionControl, &QComboBox::currentIndexChanged, this,
        [this] { RunGuarded([this] { LocalityOptionControl_Change(); }); });
    LinkListBox->viewport()->installEventFilter(this);
    myListing.setSingleShot(true);
    myListing.setInterval(listingInterval);
    connect(&myListing, &QTimer::timeout, this, &DiscoverWindow::listPendingLinks);
}

void DiscoverWindow::registerMenuHandlers()
{
    MenuHandlers &menus = MenuHandlers::Of(this);
    menus.Add(QStringLiteral("CrawlerDownloadmedia"), [this] { DownloadButton_Action(); });
    menus.Add(QStringLiteral("CrawlerStopCrawler"), [this] { HandleStartStop(); });
    menus.SetEnableMenuItems([this](MenuBar1 &bar) { EnableMenuItems(bar); });
}

// Also while a crawl runs: with the field empty, the crawl can then be stopped neither by
// the button nor by the menu until text is typed again.
void DiscoverWindow::URLField_TextChange()
{
    const bool hasText = !URLField->text().isEmpty();
    StartButton->setEnabled(hasText);
    LocalityOptionControl->setEnabled(hasText);
}

void DiscoverWindow::LinkListBox_DoubleClick()
{
    const QList<QListWidgetItem *> selected = LinkListBox->selectedItems();
    if (!selected.isEmpty())
        Prompts::Current().ShowURL(QUrl(selected.first()->text()));
}

// The list keeps its rows and a running crawl goes on.
void DiscoverWindow::DownloadButton_Action()
{
    if (myLinkFinder)
        myLinkFinder->MoveToGorvin();
}

// The examples are short so that every row shows whole in the pop-up's laid-out width.
void DiscoverWindow::LocalityOptionControl_Open()
{
    LocalityOptionControl->addItem(QStringLiteral("Follow each link"));
    LocalityOptionControl->insertSeparator(1);
    LocalityOptionControl->addItem(QStringLiteral("Stay in domain [e.g. x.io]"));
    LocalityOptionControl->addItem(QStringLiteral("Stay on server [e.g. www.x.io]"));
    LocalityOptionControl->setCurrentIndex(3);
    myLocalitySetting = QVLinkFinder::LocalityStayOnServer;
}

// The separator, or no selection, leaves the scope as it was. It is read when a crawl starts.
void DiscoverWindow::LocalityOptionControl_Change()
{
    switch (LocalityOptionControl->currentIndex()) {
    case 0:
        myLocalitySetting = QVLinkFinder::LocalityFollowEachLink;
        break;
    case 2:
        myLocalitySetting = QVLinkFinder::LocalityStayInDomain;
        break;
    case 3:
        myLocalitySetting = QVLinkFinder::LocalityStayOnServer;
        break;
    default:
        break;
    }
}

void DiscoverWindow::HandleStartStop()
{
    if (myState == CrawlState::Idle)
        startCrawl();
    else
        requestStop();
}

void DiscoverWindow::setState(CrawlState state)
{
    myState = state;
    switch (state) {
    case CrawlState::Idle:
        StartButton->setText(QStringLiteral("Start"));
        break;
    case CrawlState::Crawling:
        StartButton->setText(QStringLiteral("Stop"));
        break;
    case CrawlState::Stopping:
        StartButton->setText(QStringLiteral("Wait..."));
        break;
    }
}

void DiscoverWindow::startCrawl()
{
    if (URLField->text().isEmpty()) {
        Prompts::Current().Beep();
        return;
    }
    myListing.stop();
    myPendingLinks.clear();
    LinkListBox->clear();
    myLimitsReached.clear();
    DownloadButton->setEnabled(false);
    myLinkFinder.reset(new QVLinkFinder);
    myLinkFinder->SetParentWindow(this);
    // The list is whole when the window goes back to idle.
    connect(myLinkFinder.get(), &CoThread::Finished, this, &DiscoverWindow::listPendingLinks);
    setState(CrawlState::Crawling);
    LocalityOptionControl->setEnabled(false);
    myLinkFinder->SetInitialURL(URLField->text());
    myLinkFinder->SetLocality(myLocalitySetting);
    myLinkFinder->Start();
}

// The window never waits: the crawl ends at its next check and then puts the window back.
void DiscoverWindow::requestStop()
{
    setState(CrawlState::Stopping);
    StartButton->setEnabled(false);
    LocalityOptionControl->setEnabled(false);
    if (myLinkFinder)
        myLinkFinder->DoTerminate();
}

void DiscoverWindow::ShowCrawling(bool crawling)
{
    MainChasingArrows->setVisible(crawling);
}

void DiscoverWindow::ShowCurrentPage(const QString &text)
{
    CurrentURLField->setText(QLatin1Char('\'') + text + QLatin1Char('\''));
}

void DiscoverWindow::ShowInnerLink(const QString &text)
{
    InnerURLField->setText(QLatin1Char('\'') + text + QLatin1Char('\''));
}

void DiscoverWindow::ShowProgress(qsizetype mediaLinks, qsizetype waitingPages)
{
    myProgress
        = QStringLiteral("%1 images found, %2 pages waiting").arg(mediaLinks).arg(waitingPages);
    showCounter();
}

void DiscoverWindow::ShowLimitReached(const QString &limit)
{
    myLimitsReached.append(limit);
    showCounter();
}

void DiscoverWindow::showCounter()
{
    QStringList parts = myLimitsReached;
    parts.prepend(myProgress);
    CounterInfoField->setText(parts.join(QStringLiteral("; ")));
}

void DiscoverWindow::CrawlEnded()
{
    setState(CrawlState::Idle);
    StartButton->setEnabled(true);
    LocalityOptionControl->setEnabled(true);
    MainChasingArrows->setVisible(false);
}

void DiscoverWindow::AddToListbox(const QString &link)
{
    if (link.isEmpty())
        return;
    myPendingLinks.append(link);
    if (!myListing.isActive())
        myListing.start();
    DownloadButton->setEnabled(true);
}

void DiscoverWindow::listPendingLinks()
{
    myListing.stop();
    if (myPendingLinks.isEmpty())
        return;
    LinkListBox->addItems(myPendingLinks);
    myPendingLinks.clear();
}

// The menus are brought up to date whenever the window comes to the front, not only when a
// menu opens, so this only enables the pop-up: a new window, whose Start button waits for a
// link, keeps its pop-up enabled. The field's changes and a stop request disable it.
void DiscoverWindow::EnableMenuItems(MenuBar1 &bar)
{
    MenuItem &startStop = bar.Item(QStringLiteral("CrawlerStopCrawler"));
    startStop.SetCaption(myState == CrawlState::Idle ? QStringLiteral("Start Crawler")
            : myState == CrawlState::Crawling        ? QStringLiteral("Stop Crawler")
                                                     : QStringLiteral("About to stop crawler"));
    startStop.SetEnabled(StartButton->isEnabled());
    if (StartButton->isEnabled())
        LocalityOptionControl->setEnabled(true);
    bar.Item(QStringLiteral("CrawlerDownloadmedia")).SetEnabled(DownloadButton->isEnabled());
}

// True refuses the close: a crawl runs or is stopping. A quit in progress stops as well.
bool DiscoverWindow::CancelClose()
{
    if (myState == CrawlState::Idle)
        return false;
    Prompts::Current().MsgBox(QStringLiteral("Please stop the crawler first.\n\nWhile the crawler "
                                             "is downloading data, the window can't be closed."));
    return true;
}

void DiscoverWindow::closeEvent(QCloseEvent *event)
{
    bool refuse = false;
    RunGuarded([&] { refuse = CancelClose(); });
    if (refuse)
        event->ignore();
    else
        QMainWindow::closeEvent(event);
}

bool DiscoverWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == LinkListBox->viewport() && event->type() == QEvent::MouseButtonDblClick)
        RunGuarded([this] { LinkListBox_DoubleClick(); });
    return QMainWindow::eventFilter(watched, event);
}
