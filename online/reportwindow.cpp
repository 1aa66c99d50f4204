#include "online/reportwindow.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include "foundation/windowlayout.h"
#include "platform/prompts.h"
#include "platform/unhandledfailure.h"

ReportWindow::ReportWindow(const char *objectName, const QString &title)
{
    setObjectName(QLatin1String(objectName));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(title);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
        | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    WindowLayout::SetTextSize(this);
}

ReportWindow::~ReportWindow() = default;

void ReportWindow::makeMessageAndButtons(WindowLayout &layout, const QRect &message,
    const QRect &send, const QRect &busy, const QRect &close)
{
    MessageField
        = layout.TextArea("MessageField", message, Qt::ScrollBarAlwaysOn, WindowLayout::AllEdges);
    SendButton
        = layout.PushButton("PushButton1", send, QStringLiteral("Send"), WindowLayout::RightBottom);
    SendButton->setDefault(true);
    SendingIndicator = layout.BusyIndicator("ChasingArrows1", busy, WindowLayout::LeftBottom);
    aCloseButton = layout.PushButton(
        "aCloseButton", close, QStringLiteral("Close"), WindowLayout::RightBottom);
    connect(SendButton, &QPushButton::clicked, this,
        [this] { RunGuarded([this] { PushButton1_Action(); }); });
    connect(aCloseButton, &QPushButton::clicked, this, &QWidget::close);
}

ReportForm::Client ReportWindow::client() const
{
    return { EmailField->text(), NameField->text(), CompanyField->text() };
}

// Each send has a socket of its own, a child of the window, so that closing the window
// while the post waits ends the post with it.
void ReportWindow::PushButton1_Action()
{
    auto *socket = new HTTPSocket(this);
    const QDateTime sentAt = QDateTime::currentDateTime();
    HTTPSocket::FormFields form = ReportFields(sentAt);
    setSending(true);
    QCoro::connect(ReportForm::Post(*socket, std::move(form)), this,
        [this, socket](const ReportForm::Outcome &outcome) {
            socket->deleteLater();
            // The message box waits for the person: it opens from the event loop, not inside
            // the post's coroutine.
            QMetaObject::invokeMethod(
                this, [this, outcome] { RunGuarded([this, outcome] { finishSend(outcome); }); },
                Qt::QueuedConnection);
        });
}

// Every failure says what it was; one that may have delivered the message says so.
void ReportWindow::finishSend(const ReportForm::Outcome &outcome)
{
    setSending(false);
    if (outcome.sent) {
        Prompts::Current().MsgBox(QStringLiteral("Thanks for your feedback!\n\n"
                                                 "Your message will shortly be processed. "
                                                 "We listen and we act!"));
        return;
    }
    const QString heading = outcome.unanswered ? QStringLiteral("No answer to the message.")
                                               : QStringLiteral("Message not sent.");
    Prompts::Current().MsgBox(heading + QStringLiteral("\n\n") + outcome.reason);
}

void ReportWindow::setSending(bool sending)
{
    mySending = sending;
    SendingIndicator->setVisible(sending);
    aCloseButton->setEnabled(!sending);
    SendButton->setEnabled(!sending);
}

// The post still has to tell its outcome in this window's name, so the window stays open
// until it has; the same answer holds when the program quits.
void ReportWindow::closeEvent(QCloseEvent *event)
{
    if (mySending) {
        Prompts::Current().Beep();
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void ReportWindow::reject()
{
    if (!mySending)
        QDialog::reject();
}
