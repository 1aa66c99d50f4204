#pragma once

#include <QWidget>

class MacPADVersionCheckSocket;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class WindowLayout;

// The "Update Check" window: it shows the installed version and, when the person presses
// "Check", asks the maker's server for its version list and shows the version found, the
// release notes and the outcome, with buttons that open the download link and the product
// page in the browser. Those links come from the network, so a button opens only an http or
// https link and stays disabled for anything else. At most one window exists.
class CheckVersionWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CheckVersionWindow)

public:
    CheckVersionWindow();
    ~CheckVersionWindow() override;

    // The one window, made when none is open; the caller shows it.
    static CheckVersionWindow *Get();

protected:
    // Return presses "Check", the default button.
    void keyPressEvent(QKeyEvent *event) override;

private:
    void makeResultControls(WindowLayout &layout);
    void makeLinkControls(WindowLayout &layout);
    void makeVersionControls(WindowLayout &layout);

    void PushButton1_Action();
    void versionSocket_Finished();
    void OpenDownloadButton_Action();
    void OpenInfoPageButton_Action();
    // Shows the outcome whole within MessageField, shortening a long word (a link) in its
    // middle where the field is too small for it.
    void showMessage(const QString &message);

    MacPADVersionCheckSocket *versionSocket;
    QPlainTextEdit *ReleaseNotesField = nullptr;
    QPushButton *CheckButton = nullptr;
    QProgressBar *ProgressIndicator = nullptr;
    QLineEdit *productURLText = nullptr;
    QLineEdit *downloadURLText = nullptr;
    QPushButton *OpenDownloadButton = nullptr;
    QPushButton *OpenInfoPageButton = nullptr;
    QLineEdit *VersionText = nullptr;
    QLabel *VersionField = nullptr;
    QLabel *MessageField = nullptr;
};
