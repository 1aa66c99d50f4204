#include "online/sendbugreport.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include "foundation/qvsystemprofile.h"
#include "foundation/windowlayout.h"
#include "platform/singleinstance.h"

SendBugReport::SendBugReport()
    : ReportWindow("SendBugReport", QStringLiteral("Bug Reporter"))
{
    WindowLayout layout(this, QSize(547, 377));
    layout.StaticText("StaticText1", { 20, 19, 121, 20 }, QStringLiteral("Name and Company"),
        Qt::AlignRight, WindowLayout::LeftTop);
    // The name keeps its width, so that the company field beside it can grow without the
    // two ever overlapping.
    NameField = layout.EditField("NameField", { 153, 18, 170, 21 }, WindowLayout::LeftTop);
    layout.StaticText("StaticText2", { 41, 53, 100, 20 }, QStringLiteral("Email adress"),
        Qt::AlignRight, WindowLayout::LeftTop);
    EmailField = layout.EditField("EmailField", { 153, 52, 379, 22 }, WindowLayout::LeftTopRight);
    CompanyField
        = layout.EditField("CompanyField", { 335, 19, 197, 21 }, WindowLayout::LeftTopRight);
    layout.Separator("Separator1", { 25, 86, 507, 4 }, WindowLayout::LeftTopRight);
    makeMessageAndButtons(
        layout, { 25, 225, 507, 92 }, { 451, 342, 76, 20 }, { 7, 6, 16, 16 }, { 368, 342, 76, 20 });
    MessageField->setPlainText(QStringLiteral("Add descriptive information here."));
    makeErrorFields(layout);
    makeProfileChoice(layout);
}

SendBugReport::~SendBugReport() = default;

SendBugReport *SendBugReport::Get()
{
    static SingleInstance<SendBugReport> instance;
    return instance.Get();
}

void SendBugReport::SetError(const QString &code, const QString &message)
{
    ErrorCode->setText(code);
    ErrorMessage->setText(message);
}

void SendBugReport::ShowModal()
{
    setWindowModality(Qt::ApplicationModal);
    show();
    raise();
    activateWindow();
}

void SendBugReport::makeErrorFields(WindowLayout &layout)
{
    layout.StaticText("StaticText4", { 41, 102, 100, 20 }, QStringLiteral("Error Message"),
        Qt::AlignRight, WindowLayout::LeftTop);
    layout.StaticText("StaticText5", { 41, 134, 100, 20 }, QStringLiteral("Error Code"),
        Qt::AlignRight, WindowLayout::LeftTop);
    layout.Separator("Separator2", { 25, 166, 507, 4 }, WindowLayout::LeftTopRight);
    ErrorMessage
        = layout.EditField("ErrorMessage", { 153, 102, 379, 22 }, WindowLayout::LeftTopRight);
    ErrorMessage->setReadOnly(true);
    ErrorCode = layout.EditField("ErrorCode", { 153, 133, 379, 22 }, WindowLayout::LeftTopRight);
    ErrorCode->setReadOnly(true);
}

void SendBugReport::makeProfileChoice(WindowLayout &layout)
{
    QLabel *hint = layout.StaticText("StaticText6", { 25, 329, 336, 33 },
        QStringLiteral("Please issue a bug report. All fields are optional.\n"
                       "To negotiate details, your email address is welcome."),
        Qt::AlignLeft, WindowLayout::LeftRightBottom);
    QFont italic = hint->font();
    italic.setItalic(true);
    hint->setFont(italic);
    layout.Separator("Separator3", { 25, 209, 507, 4 }, WindowLayout::LeftTopRight);
    IncludeSystemProfileCheckBox = layout.Place<QCheckBox>(
        "IncludeSystemProfileCheckBox", { 153, 177, 186, 20 }, WindowLayout::LeftTop);
    IncludeSystemProfileCheckBox->setText(QStringLiteral("Include system profile"));
    IncludeSystemProfileCheckBox->setToolTip(
        QStringLiteral("This will include technical information, but no privacy related details."));
    layout.StaticText("StaticText7", { 41, 177, 100, 20 }, QStringLiteral("System Profile"),
        Qt::AlignRight, WindowLayout::LeftTop);
}

// The system profile goes only when the person ticked the box for this send.
HTTPSocket::FormFields SendBugReport::ReportFields(const QDateTime &sentAt) const
{
    ReportForm::Bug bug { ErrorCode->text(), ErrorMessage->text(), std::nullopt };
    if (IncludeSystemProfileCheckBox->isChecked())
        bug.systemProfile = QVTools::FillSystemData();
    return ReportForm::BugReport(client(), bug, MessageField->toPlainText(), sentAt);
}
