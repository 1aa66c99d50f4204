#pragma once

#include <QDialog>

#include "foundation/closeguard.h"
#include "online/reportform.h"
#include "platform/httpsocket.h"

class QDateTime;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class WindowLayout;

// What the feedback and the bug-report windows share: the person's name, e-mail address,
// company and message, and the send that posts them, with the other fields of the window,
// to the maker's server. While a send is under way "Send" and "Close" are disabled, the
// busy indicator turns, and the window refuses to close with a beep; the outcome is told in
// a message box, after which the window stays open with its fields as they were.
class ReportWindow : public QDialog, public CloseGuard
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReportWindow)

public:
    ~ReportWindow() override;

    // While a send is under way.
    bool RefusesToClose() const override { return mySending; }

protected:
    ReportWindow(const char *objectName, const QString &title);

    // The message field, then "Send", the busy indicator and "Close".
    void makeMessageAndButtons(WindowLayout &layout, const QRect &message, const QRect &send,
        const QRect &busy, const QRect &close);

    // What the person wrote into NameField, EmailField and CompanyField.
    ReportForm::Client client() const;
    // The form of one send, from the fields as they stand now.
    virtual HTTPSocket::FormFields ReportFields(const QDateTime &sentAt) const = 0;

    void closeEvent(QCloseEvent *event) override;
    // Escape presses "Close", and does nothing while that is disabled.
    void reject() override;

    // Made by each window in its own place and order.
    QLineEdit *NameField = nullptr;
    QLineEdit *EmailField = nullptr;
    QLineEdit *CompanyField = nullptr;
    QPlainTextEdit *MessageField = nullptr;

private:
    void PushButton1_Action();
    void finishSend(const ReportForm::Outcome &outcome);
    void setSending(bool sending);

    QPushButton *SendButton = nullptr;
    QProgressBar *SendingIndicator = nullptr;
    QPushButton *aCloseButton = nullptr;
    bool mySending = false;
};
