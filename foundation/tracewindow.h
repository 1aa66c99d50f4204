#pragma once

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class WindowLayout;

// The "Major Problem" window: it tells the person that something went badly wrong, with a
// reason, an explanation and the trace, writes the same to the system log (level 1), and
// offers "Request Support" (a pre-filled support e-mail; Return presses it) and "Quit" (exit
// code 0; Escape presses it). At most one exists; it is not modal.
class TraceWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TraceWindow)

public:
    // Writes "Tambrel crashed" to the system log, then builds the window.
    TraceWindow();
    ~TraceWindow() override;

    // The open error window, or a new one, shown.
    static TraceWindow *Get();

    // Fills the window, writes the reason, the explanation and the trace to the system log
    // and brings the window to the front.
    void ShowError(const QString &reason, const QString &explanation);
    // The same with an empty explanation, after a log line with the reason.
    void ShowError(const QString &reason);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void makeTexts(WindowLayout &layout);
    void makeButtons(WindowLayout &layout);
    void PrepareButton_Action();
    void PushButton1_Action();

    QLabel *ReasonField = nullptr;
    QLabel *ExplanationField = nullptr;
    QPlainTextEdit *TraceField = nullptr;
    QPushButton *PrepareButton = nullptr;
    QPushButton *QuitButton = nullptr;
};
