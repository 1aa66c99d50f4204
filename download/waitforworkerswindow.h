#pragma once

#include <QDialog>
#include <QPointer>

class QLabel;
class QPushButton;
class QTimer;
class QVGorvinManager;

// The wait sheet of a closing main window. Every 300 ms it asks the manager how many
// workers are still active and shows the count; it closes when none is, or at once on
// "Force Quit" (or Escape), which leaves the downloads under way running.
//
// A closing main window with active workers uses it in this order:
//     WaitForWorkersWindow *sheet = WaitForWorkersWindow::Instance();
//     sheet->SetGorvinManager(theGorvinManager);
//     sheet->StartPolling();
//     connect(sheet, &QDialog::finished, this, <close the window>);
//     sheet->ShowModalWithin(this);
// finished comes exactly once, when the sheet closes for any reason; the sheet then deletes
// itself, and the next Instance() makes a new one.
class WaitForWorkersWindow final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WaitForWorkersWindow)

public:
    static constexpr int PollMilliseconds = 300;

    // The open sheet, or a new one.
    static WaitForWorkersWindow *Instance();

    WaitForWorkersWindow();
    ~WaitForWorkersWindow() override;

    // The manager to poll, replacing the one before. The sheet does not own it.
    void SetGorvinManager(QVGorvinManager *manager);
    // The first poll comes one period from now, then one every period.
    void StartPolling();
    // One poll.
    void Update();
    // Shows the sheet modal to that window only; returns at once, while the workers and the
    // other windows go on.
    void ShowModalWithin(QWidget *window);

private:
    void PushButton1_Action();

    QLabel *MainText = nullptr;
    QTimer *PollTimer = nullptr;
    QLabel *IconCanvas = nullptr;
    QPushButton *ForceQuitButton = nullptr;
    QPointer<QVGorvinManager> myGorvinManager;
};
