#include "mainwindow/gorvinwindow.h"

#include <QCloseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>
#include <QUrl>

#include "download/qvgorvinmanager.h"
#include "download/waitforworkerswindow.h"
#include "foundation/menubar1.h"
#include "foundation/menuhandlers.h"
#include "foundation/qvstandardevent.h"
#include "mainwindow/downloadfolderpreference.h"
#include "mainwindow/picturecard.h"
#include "pictures/picturefile.h"
#include "mainwindow/pictureloader.h"
#include "mainwindow/previewcanvas.h"
#include "mainwindow/qvthumbnailview.h"
#include "mainwindow/slideshowwindow.h"
#include "platform/folderitem.h"
#include "platform/prompts.h"
#include "platform/unhandledfailure.h"

namespace {

constexpr int dragFactor = 2;

} // namespace

GorvinWindow::GorvinWindow()
    : my(this)
    , myLoader(new PictureLoader(this))
{
    setObjectName(QStringLiteral("GorvinWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral(" Gorvin"));
    MenuBar1::Get()->InstallOn(this);
    setCentralWidget(my.content);
    resize(my.content->width(), my.content->height() + menuBar()->sizeHint().height());
    my.MainThumbnailCanvas->AttachCountField(my.ThumbnailCountField);
    attachHandlers();
    registerMenuHandlers();
    Init();
    show();
}

GorvinWindow::~GorvinWindow() = default;

void GorvinWindow::attachHandlers()
{
    connect(my.URLField, &QLineEdit::textChanged, this,
        [this] { RunGuarded([this] { URLField_TextChange(); }); });
    connect(my.StartBevellButton, &QPushButton::clicked, this,
        [this] { RunGuarded([this] { StartBevellButton_Action(); }); });
    my.URLField->installEventFilter(this);
    my.MainCanvas->installEventFilter(this);
    my.MainThumbnailCanvas->installEventFilter(this);
}

void GorvinWindow::registerMenuHandlers()
{
    MenuHandlers &menus = MenuHandlers::Of(this);
    menus.Add(QStringLiteral("GorvinShowPreview"), [this] { GorvinShowPreview_Action(); });
    menus.Add(QStringLiteral("GorvinSizetoFit"), [this] { GorvinSizetoFit_Action(); });
    menus.Add(
        QStringLiteral("GorvinChooselocalFolder"), [this] { GorvinChooselocalFolder_Action(); });
    menus.Add(QStringLiteral("LocalFolderReveal"), [this] { LocalFolderReveal_Action(); });
    menus.Add(QStringLiteral("GorvinStopGorvin"), [this] { GorvinStopGorvin_Action(); });
    menus.Add(QStringLiteral("GorvinSlideshow"), [this] { GorvinSlideshow_Action(); });
    menus.SetEnableMenuItems([this](MenuBar1 &bar) { EnableMenuItems(bar); });
}

void GorvinWindow::Init()
{
    myEnablePreview = true;
    mySizeToFit = true;
    theGorvinManager = new QVGorvinManager;
    theGorvinManager->Constructor(this);
    theGorvinManager->Initialize();
    theGorvinManager->SetPreviewBound(my.MainCanvas->size());
    EnsureDownloadLocation(false);
}

void GorvinWindow::EnsureDownloadLocation(bool forceAsk)
{
    if (localFolder && !forceAsk)
        return;
    std::shared_ptr<FolderItem> candidate;
    if (forceAsk) {
        candidate = askForFolder(
            QStringLiteral("Please select a local folder to save downloaded files."));
    } else {
        candidate = DownloadFolderPreference::Read();
        if (!candidate)
            candidate = askForFolder(QStringLiteral("Please select a folder to save files to."));
    }
    if (!candidate)
        return;
    if (theGorvinManager)
        theGorvinManager->SetLocalDirectory(candidate);
    localFolder = candidate;
    DownloadFolderPreference::Write(*candidate);
}

std::shared_ptr<FolderItem> GorvinWindow::askForFolder(const QString &message)
{
    Prompts &prompts = Prompts::Current();
    prompts.MsgBox(message);
    const QString path = prompts.SelectFolder(message);
    return path.isEmpty() ? nullptr : std::make_shared<FolderItem>(path);
}

void GorvinWindow::StartGorvin()
{
    if (my.URLField->text().isEmpty()) {
        Prompts::Current().MessageDialog(QStringLiteral("Nothing found to download"),
            QStringLiteral("Please enter a link to start the download"));
        return;
    }
    if (!haveDownloadFolder())
        return;
    setState(State::Running);
    theGorvinManager->EvalMatchURL(my.URLField->text());
}

void GorvinWindow::StartGorvinForURLs(const QStringList &urls)
{
    if (urls.isEmpty() || !haveDownloadFolder())
        return;
    setState(State::Running);
    theGorvinManager->AppendURLsToWaitingQueue(urls);
}

bool GorvinWindow::haveDownloadFolder()
{
    EnsureDownloadLocation(false);
    if (localFolder && theGorvinManager)
        return true;
    Prompts::Current().MsgBox(
        QStringLiteral("Action canceled.\n\nPlease select a local folder first."));
    return false;
}

void GorvinWindow::StopGorvin()
{
    if (!theGorvinManager)
        return;
    setState(State::Stopping);
    theGorvinManager->DeleteAllURL();
}

void GorvinWindow::NotifyLastGorvinFinished()
{
    if (!myClosed)
        setState(State::Idle);
}

void GorvinWindow::SetStatusText(const QString &text)
{
    if (!myClosed)
        my.SetStatus(text);
}

void GorvinWindow::SetCurrentFile(const QString &name)
{
    if (!myClosed)
        my.CurrentFileField->setText(name);
}

ThumbnailStrip *GorvinWindow::MainThumbnailCanvas()
{
    return myClosed ? nullptr : my.MainThumbnailCanvas;
}

QVGorvinManager *GorvinWindow::GorvinManager() const
{
    return theGorvinManager;
}

bool GorvinWindow::IsIdle() const
{
    return myState == State::Idle;
}

void GorvinWindow::SetURL(const QString &link)
{
    my.URLField->setText(link);
}

// Back to idle the button is enabled even with an empty link field, as it was when the run
// began; only a change of the field disables it again.
void GorvinWindow::setState(State state)
{
    myState = state;
    switch (state) {
    case State::Idle:
        my.StartBevellButton->setText(QStringLiteral("Start"));
        break;
    case State::Running:
        my.StartBevellButton->setText(QStringLiteral("Stop"));
        break;
    case State::Stopping:
        my.StartBevellButton->setText(QStringLiteral("Wait..."));
        break;
    }
    my.StartBevellButton->setEnabled(state != State::Stopping);
}

void GorvinWindow::URLField_TextChange()
{
    if (IsIdle())
        my.StartBevellButton->setEnabled(!my.URLField->text().isEmpty());
}

bool GorvinWindow::URLField_KeyDown(const QKeyEvent &key)
{
    return QVStandardEvent::HandleStandardEvent(my.URLField, key);
}

void GorvinWindow::StartBevellButton_Action()
{
    if (IsIdle())
        StartGorvin();
    else
        StopGorvin();
}

void GorvinWindow::keyPressEvent(QKeyEvent *event)
{
    bool used = false;
    RunGuarded([&] { used = QVStandardEvent::HandleStandardEvent(this, *event); });
    if (!used)
        QMainWindow::keyPressEvent(event);
}

bool GorvinWindow::eventFilter(QObject *watched, QEvent *event)
{
    bool used = false;
    RunGuarded([&] {
        switch (event->type()) {
        case QEvent::KeyPress:
            used = watched == my.URLField && URLField_KeyDown(*static_cast<QKeyEvent *>(event));
            break;
        case QEvent::Resize:
            // Previews are made for the canvas as it is now.
            if (watched == my.MainCanvas && theGorvinManager)
                theGorvinManager->SetPreviewBound(my.MainCanvas->size());
            break;
        case QEvent::MouseButtonPress:
        case QEvent::MouseMove:
            mouseEvent(watched, *static_cast<QMouseEvent *>(event));
            break;
        default:
            break;
        }
    });
    return used || QMainWindow::eventFilter(watched, event);
}

void GorvinWindow::mouseEvent(QObject *control, const QMouseEvent &event)
{
    const QPoint at = event.position().toPoint();
    const bool press = event.type() == QEvent::MouseButtonPress;
    if (control == my.MainCanvas && press)
        MainCanvas_MouseDown();
    else if (control == my.MainThumbnailCanvas && press)
        MainThumbnailCanvas_MouseDown(at.x(), at.y());
    else if (control == my.MainThumbnailCanvas)
        MainThumbnailCanvas_MouseMove(at.x(), event.buttons() != Qt::NoButton);
}

// Refused while downloads run. An idle or stopping window empties its waiting stack and,
// while workers are still active, closes only when the wait sheet has closed: once stopped,
// nothing is left but to wait for the downloads under way.
bool GorvinWindow::CancelClose()
{
    if (myWaitOver)
        return false;
    if (myWaitSheet)
        return true;
    if (myState == State::Running) {
        Prompts::Current().Beep();
        return true;
    }
    if (!theGorvinManager)
        return false;
    theGorvinManager->DeleteAllURL();
    if (theGorvinManager->GetNrOfActiveWorkers() == 0)
        return false;
    waitForWorkers();
    return true;
}

// A quit would wait for no sheet: it stops at a window whose downloads run or are stopping.
bool GorvinWindow::RefusesToClose() const
{
    return !IsIdle();
}

void GorvinWindow::waitForWorkers()
{
    myWaitSheet = WaitForWorkersWindow::Instance();
    myWaitSheet->SetGorvinManager(theGorvinManager);
    myWaitSheet->StartPolling();
    connect(myWaitSheet, &QDialog::finished, this, [this] {
        myWaitOver = true;
        close();
    });
    myWaitSheet->ShowModalWithin(this);
}

void GorvinWindow::closeEvent(QCloseEvent *event)
{
    bool refused = true;
    RunGuarded([&] { refused = CancelClose(); });
    if (refused) {
        event->ignore();
        return;
    }
    myClosed = true;
    QMainWindow::closeEvent(event);
}

void GorvinWindow::PreviewPicture(
    const QImage &preview, const QImage &, const std::shared_ptr<FolderItem> &file)
{
    if (myClosed || !myEnablePreview || preview.isNull())
        return;
    if (mySizeToFit || !file || isWholePicture(preview)) {
        myLoader->Cancel();
        showPicture(preview, file, mySizeToFit);
    } else {
        PreviewPicture(file);
    }
}

// The card goes where the picture would: first the preview, then the strip.
void GorvinWindow::DescribePicture(
    QSize size, const QByteArray &format, const std::shared_ptr<FolderItem> &file)
{
    if (myClosed)
        return;
    if (myEnablePreview) {
        myLoader->Cancel();
        showPicture(PictureCard::Draw(size, format, my.MainCanvas->size()), file, false);
    }
    my.MainThumbnailCanvas->AddPicture(file,
        PictureCard::Draw(
            size, format, { PictureTest::ThumbnailBound, PictureTest::ThumbnailBound }));
}

void GorvinWindow::PreviewPicture(const std::shared_ptr<FolderItem> &file)
{
    if (!myEnablePreview || !file)
        return;
    myLoader->Load(
        file->Path(), my.MainCanvas->size(), mySizeToFit, [this, file](const QImage &picture) {
            if (!myClosed && myEnablePreview && !picture.isNull())
                showPicture(picture, file, false);
        });
}

// A preview that came fitted to the canvas may still grow with it; one decoded for the
// canvas is shown as it is.
void GorvinWindow::showPicture(
    const QImage &picture, const std::shared_ptr<FolderItem> &file, bool fit)
{
    if (file)
        my.CurrentFileField->setText(file->Name());
    myCurrentPictureFile = file;
    my.HelpPreviewCanvasText->hide();
    my.MainCanvas->SetPicture(picture, fit);
}

// A preview is reduced until it touches its bound: one short of it on both sides is the
// picture at its own size.
bool GorvinWindow::isWholePicture(const QImage &preview) const
{
    const QSize bound = theGorvinManager ? theGorvinManager->PreviewBound() : QSize();
    return preview.width() < bound.width() && preview.height() < bound.height();
}

// Only a picture goes to the desktop: anything else that came down is never opened.
void GorvinWindow::MainCanvas_MouseDown()
{
    if (!myCurrentPictureFile)
        return;
    if (PictureFile::IsPicture(*myCurrentPictureFile))
        Prompts::Current().ShowURL(QUrl::fromLocalFile(myCurrentPictureFile->Path()));
    else
        Prompts::Current().Beep();
}

void GorvinWindow::MainThumbnailCanvas_MouseDown(int x, int y)
{
    myThumbMouseDownX = x;
    if (const std::shared_ptr<FolderItem> file = my.MainThumbnailCanvas->FindPicture(x, y))
        PreviewPicture(file);
}

void GorvinWindow::MainThumbnailCanvas_MouseMove(int x, bool buttonDown)
{
    if (buttonDown)
        my.MainThumbnailCanvas->ShiftHorizontal((x - myThumbMouseDownX) * dragFactor);
    myThumbMouseDownX = x;
}

void GorvinWindow::EnableMenuItems(MenuBar1 &bar)
{
    bar.Item(QStringLiteral("GorvinSizetoFit")).SetEnabled(myEnablePreview);
    bar.Item(QStringLiteral("GorvinShowPreview")).SetChecked(myEnablePreview);
    bar.Item(QStringLiteral("GorvinSizetoFit")).SetChecked(mySizeToFit);
    bar.Item(QStringLiteral("LocalFolderReveal")).SetEnabled(localFolder != nullptr);
    bar.Item(QStringLiteral("GorvinSlideshow")).SetEnabled(my.MainThumbnailCanvas->HasPicture());
}

// Turning the preview off keeps the picture on show; later ones no longer replace it.
void GorvinWindow::GorvinShowPreview_Action()
{
    myEnablePreview = !myEnablePreview;
    MenuBar1::Get()->Item(QStringLiteral("GorvinShowPreview")).SetChecked(myEnablePreview);
}

void GorvinWindow::GorvinSizetoFit_Action()
{
    mySizeToFit = !mySizeToFit;
    MenuBar1::Get()->Item(QStringLiteral("GorvinSizetoFit")).SetChecked(mySizeToFit);
}

void GorvinWindow::GorvinChooselocalFolder_Action()
{
    EnsureDownloadLocation(true);
}

void GorvinWindow::LocalFolderReveal_Action()
{
    if (localFolder)
        Prompts::Current().ShowFolder(localFolder->Path());
    else
        Prompts::Current().Beep();
}

void GorvinWindow::GorvinStopGorvin_Action()
{
    if (!IsIdle())
        StopGorvin();
}

// The show gets the strip's own list, so pictures that arrive later join it.
void GorvinWindow::GorvinSlideshow_Action()
{
    if (mySlideWindow)
        mySlideWindow->close();
    mySlideWindow = new SlideshowWindow;
    mySlideWindow->show();
    mySlideWindow->SetPictureFIs(my.MainThumbnailCanvas->PictureFIs());
    mySlideWindow->NextPicture();
}
