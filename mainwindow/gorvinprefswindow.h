#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class QPushButton;
class TabPanel;
class WindowLayout;

// The "Preferences" window: fast scrolling of the thumbnail strip, the number of parallel
// downloads and the update check at start, one tab each. There is no apply step: every
// change of a control is written to the preferences file at once, and "Close" writes
// nothing; it is the only way to close the window. At most one window exists; a new one
// opens on the first tab.
class GorvinPrefsWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GorvinPrefsWindow)

public:
    // Fails with a nil-object failure while the preferences do not exist yet.
    GorvinPrefsWindow();
    ~GorvinPrefsWindow() override;

    // The one window, made when none is open; the caller shows it.
    static GorvinPrefsWindow *Get();

    // Sets the controls from the stored preferences. Their change handlers run as after a
    // person's change, so the popup stores the row that it ends on.
    void LoadValuesFromDisc();

protected:
    // Return presses "Close", the default button.
    void keyPressEvent(QKeyEvent *event) override;
    // Refuses a close that the window manager asks for.
    void closeEvent(QCloseEvent *event) override;

private:
    void makeButtons(WindowLayout &layout);
    void makeTabs(WindowLayout &layout);
    void connectControls();
    void selectWorkersRow(int workers);

    void CheckBox1_Open();
    void CheckBox1_Action();
    void FastThumnailScrollCheckBox_Action();
    void NrOfWorkersPopup_Change();
    void SaveButton_Action();
    void PushButton1_Action();

    TabPanel *Tabs = nullptr;
    QPushButton *SaveButton = nullptr;
    QPushButton *RevertButton = nullptr;
    QCheckBox *UpdateCheckBox = nullptr;
    QComboBox *NrOfWorkersPopup = nullptr;
    QCheckBox *FastThumnailScrollCheckBox = nullptr;
};
