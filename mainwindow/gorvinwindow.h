#pragma once

#include <memory>

#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include "download/gorvinwindowinterface.h"
#include "foundation/closeguard.h"
#include "mainwindow/gorvinwindowlayout.h"

class FolderItem;
class MenuBar1;
class PictureLoader;
class QMouseEvent;
class QVGorvinManager;
class SlideshowWindow;
class WaitForWorkersWindow;

// The main download window. The user types a link or link pattern and presses Start; the
// window makes sure of its download folder and hands the link to its own download manager,
// which shows every kept picture in the preview and the thumbnail strip and writes the
// status line. The state is idle, running or stopping (until the last download under way
// has ended); the Start button's caption, "Start", "Stop" or "Wait...", shows it. The window
// closes only while idle; with downloads still under way it waits under the wait sheet first.
// Quitting is refused whole while it is not idle.
//
// Every new window shows itself and deletes itself when closed; nobody keeps a reference.
// Once closed it is no main window any more for its manager: the manager's calls do nothing.
class GorvinWindow final : public QMainWindow, public GorvinWindowInterface, public CloseGuard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GorvinWindow)

public:
    GorvinWindow();
    ~GorvinWindow() override;

    // Makes the download manager with its workers, then settles the download folder.
    void Init();
    // Takes the stored folder, or asks for one when there is none or forceAsk is set; a
    // folder found is given to the manager and stored for the next windows.
    void EnsureDownloadLocation(bool forceAsk);
    // Downloads the link pattern of URLField, or the given links.
    void StartGorvin();
    void StartGorvinForURLs(const QStringList &urls);
    // Takes no further links; the downloads under way finish.
    void StopGorvin();
    // No download runs or is stopping.
    bool IsIdle() const;
    // Puts the link into URLField as typing would, so the Start button follows it.
    void SetURL(const QString &link);

    // Shows a kept picture: its preview when Size to Fit is on or the preview is the whole
    // picture, else the picture at its own size, decoded in the background.
    void PreviewPicture(const QImage &preview, const QImage &thumbnail,
        const std::shared_ptr<FolderItem> &file) override;
    void DescribePicture(
        QSize size, const QByteArray &format, const std::shared_ptr<FolderItem> &file) override;
    // Decodes the file again in the background and shows it in the preview.
    void PreviewPicture(const std::shared_ptr<FolderItem> &file);
    void NotifyLastGorvinFinished() override;
    void SetStatusText(const QString &text) override;
    void SetCurrentFile(const QString &name) override;
    ThumbnailStrip *MainThumbnailCanvas() override;

    bool RefusesToClose() const override;

    const std::shared_ptr<FolderItem> &LocalFolder() const { return localFolder; }
    QVGorvinManager *GorvinManager() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class State { Idle, Running, Stopping };

    void attachHandlers();
    void registerMenuHandlers();

    void mouseEvent(QObject *control, const QMouseEvent &event);
    void URLField_TextChange();
    bool URLField_KeyDown(const QKeyEvent &key);
    void MainCanvas_MouseDown();
    void MainThumbnailCanvas_MouseDown(int x, int y);
    void MainThumbnailCanvas_MouseMove(int x, bool buttonDown);
    void StartBevellButton_Action();
    bool CancelClose();
    void waitForWorkers();
    void EnableMenuItems(MenuBar1 &bar);

    void GorvinShowPreview_Action();
    void GorvinSizetoFit_Action();
    void GorvinChooselocalFolder_Action();
    void LocalFolderReveal_Action();
    void GorvinStopGorvin_Action();
    void GorvinSlideshow_Action();

    void showPicture(const QImage &picture, const std::shared_ptr<FolderItem> &file, bool fit);
    bool isWholePicture(const QImage &preview) const;

    bool haveDownloadFolder();
    void setState(State state);
    std::shared_ptr<FolderItem> askForFolder(const QString &message);

    const GorvinWindowLayout my;
    std::shared_ptr<FolderItem> localFolder;
    std::shared_ptr<FolderItem> myCurrentPictureFile;
    QPointer<QVGorvinManager> theGorvinManager;
    QPointer<SlideshowWindow> mySlideWindow;
    QPointer<WaitForWorkersWindow> myWaitSheet;
    PictureLoader *myLoader = nullptr;
    State myState = State::Idle;
    bool myEnablePreview = false;
    bool mySizeToFit = false;
    int myThumbMouseDownX = 0;
    bool myWaitOver = false;
    bool myClosed = false;
};
