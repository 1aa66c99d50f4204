#include "crawler/discoverwindow.h"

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
#include "platform/prompts.h"
#include "views/controlanchors.h"
#include "views/qveditfield.h"
#include "views/runguarded.h"

namespace {

const QSize contentSize(551, 464);
const QColor backgroundColour(0xE3, 0xE3, 0xE3);
const QColor oddRowColour(0xE1, 0xEB, 0xFF);
const QString start = QStringLiteral("Start");
const QString stop = QStringLiteral("Stop");
const QString waiting = QStringLiteral("Wait...");

constexpr Qt::Edges leftTop = Qt::LeftEdge | Qt::TopEdge;
constexpr Qt::Edges leftTopRight = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge;

void setColour(QWidget *control, QPalette::ColorRole role, const QColor &colour)
{
    QPalette palette = control->palette();
    palette.setColor(role, colour);
    control->setPalette(palette);
}

} // namespace

DiscoverWindow::DiscoverWindow()
{
    setObjectName(QStringLiteral("DiscoverWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Site Crawler"));
    MenuBar1::Get()->InstallOn(this);
    setCentralWidget(makeContent());
    makeFieldAndList();
    makeStatusTexts();
    makeButtonsAndScope();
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

template <typename Control>
Control *DiscoverWindow::place(const char *name, const QRect &rect, Qt::Edges anchors)
{
    auto *control = new Control(centralWidget());
    control->setObjectName(QLatin1String(name));
    myAnchors->Place(control, rect, anchors);
    return control;
}

QWidget *DiscoverWindow::makeContent()
{
    auto *content = new QWidget(this);
    setColour(content, QPalette::Window, backgroundColour);
    content->setAutoFillBackground(true);
    // Size 12 in the pixels that the layout is measured in, so the rectangles hold the texts.
    QFont font = content->font();
    font.setPixelSize(12);
    content->setFont(font);
    content->setMinimumSize(64, 64);
    content->setMaximumSize(32000, 32000);
    content->resize(contentSize);
    myAnchors = new ControlAnchors(content, contentSize);
    return content;
}

void DiscoverWindow::makeFieldAndList()
{
    URLField = place<QVEditField>("URLField", { 82, 10, 449, 21 }, leftTopRight);
    URLField->setToolTip(QStringLiteral(
        "URL of the page to start crawling.\n\nThe application starts crawling at this URL, "
        "searches for images and moves on to links found on this page."));
    setColour(URLField, QPalette::Text, Qt::black);
    setColour(URLField, QPalette::Base, Qt::white);
    auto *separator = place<QFrame>("Separator1", { 0, 76, 551, 4 }, leftTopRight);
    separator->setFrameShape(QFrame::HLine);
    separator->setFrameShadow(QFrame::Sunken);
    LinkListBox
        = place<QListWidget>("LinkListBox", { 0, 137, 551, 288 }, leftTopRight | Qt::BottomEdge);
    LinkListBox->setToolTip(QStringLiteral("Discovered media links/URLs.\n\nDouble-click to "
                                           "open an item using your favorite browser."));
    LinkListBox->setSelectionMode(QAbstractItemView::SingleSelection);
    LinkListBox->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LinkListBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    LinkListBox->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    LinkListBox->setDragDropMode(QAbstractItemView::NoDragDrop);
    // Rows alternate from a white first row; the selection is drawn over them.
    LinkListBox->setAlternatingRowColors(true);
    setColour(LinkListBox, QPalette::Base, Qt::white);
    setColour(LinkListBox, QPalette::AlternateBase, oddRowColour);
}

void DiscoverWindow::makeStatusTexts()
{
    CurrentURLField = place<QLabel>("CurrentURLField", { 20, 87, 458, 20 }, leftTopRight);
    CurrentURLField->setText(QStringLiteral("Idle"));
    CurrentURLField->setToolTip(QStringLiteral("Current page link/URL"));
    CounterInfoField = place<QLabel>(
        "CounterInfoField", { 134, 436, 397, 20 }, Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge);
    CounterInfoField->setText(QStringLiteral(" "));
    CounterInfoField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    MainChasingArrows = place<QProgressBar>(
        "MainChasingArrows", { 515, 87, 16, 16 }, Qt::TopEdge | Qt::RightEdge);
    MainChasingArrows->setRange(0, 0); // busy: no progress to show, only motion
    MainChasingArrows->setTextVisible(false);
    MainChasingArrows->hide();
    InnerURLField = place<QLabel>("InnerURLField", { 34, 104, 492, 21 }, leftTopRight);
    InnerURLField->setText(QStringLiteral("Idle"));
    InnerURLField->setToolTip(QStringLiteral("Discovered link of current page"));
    place<QLabel>("StaticText2", { 20, 104, 18, 21 }, leftTopRight)->setText(QStringLiteral("..."));
}

void DiscoverWindow::makeButtonsAndScope()
{
    DownloadButton
        = place<QPushButton>("DownloadButton", { 10, 436, 102, 22 }, Qt::LeftEdge | Qt::BottomEdge);
    DownloadButton->setText(QStringLiteral("Download"));
    DownloadButton->setToolTip(QStringLiteral("Downloads all discovered items."));
    DownloadButton->setEnabled(false);
    StartButton = place<QPushButton>("StartButton", { 10, 10, 60, 22 }, leftTop);
    StartButton->setText(start);
    StartButton->setToolTip(QStringLiteral("Starts the crawling process."));
    StartButton->setEnabled(false);
    for (QPushButton *button : { DownloadButton, StartButton })
        button->setFocusPolicy(Qt::NoFocus);
    LocalityOptionControl = place<QComboBox>("LocalityOptionControl", { 82, 44, 221, 20 }, leftTop);
    auto *label = place<QLabel>("StaticText1", { 10, 44, 60, 20 }, leftTop);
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

void DiscoverWindow::LocalityOptionControl_Open()
{
    LocalityOptionControl->addItem(QStringLiteral("Follow each link"));
    LocalityOptionControl->insertSeparator(1);
    LocalityOptionControl->addItem(QStringLiteral("Stay in domain [e.g. example.com]"));
    LocalityOptionControl->addItem(QStringLiteral("Stay on server [e.g. www.example.com]"));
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
    if (StartButton->text() == start)
        startCrawl();
    else
        requestStop();
}

void DiscoverWindow::startCrawl()
{
    if (URLField->text().isEmpty()) {
        Prompts::Current().Beep();
        return;
    }
    LinkListBox->clear();
    DownloadButton->setEnabled(false);
    myLinkFinder.reset(new QVLinkFinder);
    myLinkFinder->SetParentWindow(this);
    StartButton->setText(stop);
    LocalityOptionControl->setEnabled(false);
    myLinkFinder->SetInitialURL(URLField->text());
    myLinkFinder->SetLocality(myLocalitySetting);
    myLinkFinder->Start();
}

// The window never waits: the crawl ends at its next check and then puts the window back.
void DiscoverWindow::requestStop()
{
    StartButton->setText(waiting);
    StartButton->setEnabled(false);
    LocalityOptionControl->setEnabled(false);
    if (myLinkFinder)
        myLinkFinder->DoTerminate();
}

void DiscoverWindow::AddToListbox(const QString &link)
{
    if (link.isEmpty())
        return;
    LinkListBox->addItem(link);
    DownloadButton->setEnabled(true);
}

void DiscoverWindow::EnableMenuItems(MenuBar1 &bar)
{
    MenuItem &startStop = bar.Item(QStringLiteral("CrawlerStopCrawler"));
    const QString caption = StartButton->text();
    startStop.SetCaption(caption == start ? QStringLiteral("Start Crawler")
            : caption == stop             ? QStringLiteral("Stop Crawler")
                                          : QStringLiteral("About to stop crawler"));
    startStop.SetEnabled(StartButton->isEnabled());
    LocalityOptionControl->setEnabled(StartButton->isEnabled());
    bar.Item(QStringLiteral("CrawlerDownloadmedia")).SetEnabled(DownloadButton->isEnabled());
}

// True refuses the close: a crawl runs or is stopping. A quit in progress stops as well.
bool DiscoverWindow::CancelClose()
{
    if (StartButton->text() == start)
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
