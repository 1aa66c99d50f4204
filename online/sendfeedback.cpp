#include "online/sendfeedback.h"

#include <QCheckBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>

#include "foundation/windowlayout.h"
#include "platform/singleinstance.h"

SendFeedback::SendFeedback()
    : ReportWindow("SendFeedback", QStringLiteral("Send Report"))
{
    WindowLayout layout(this, QSize(547, 377));
    layout.StaticText("StaticText1", { 49, 14, 71, 20 }, QStringLiteral("Name"), Qt::AlignRight,
        WindowLayout::LeftTop);
    NameField = layout.EditField("NameField", { 132, 13, 395, 22 }, WindowLayout::LeftTopRight);
    layout.StaticText("StaticText2", { 20, 48, 100, 20 }, QStringLiteral("Email adress"),
        Qt::AlignRight, WindowLayout::LeftTop);
    EmailField = layout.EditField("EmailField", { 132, 47, 395, 22 }, WindowLayout::LeftTopRight);
    layout.StaticText("StaticText3", { 20, 81, 100, 20 }, QStringLiteral("Company"), Qt::AlignRight,
        WindowLayout::LeftTop);
    CompanyField
        = layout.EditField("CompanyField", { 132, 80, 395, 22 }, WindowLayout::LeftTopRight);
    layout.Separator("Separator1", { 20, 148, 507, 4 }, WindowLayout::LeftTopRight);
    makeMessageAndButtons(layout, { 20, 164, 507, 161 }, { 451, 337, 76, 20 }, { 20, 13, 16, 16 },
        { 363, 337, 76, 20 });
    QLabel *hint = layout.StaticText("StaticText4", { 20, 337, 331, 20 },
        QStringLiteral("Please fill at least the last field."), Qt::AlignLeft,
        WindowLayout::LeftRightBottom);
    QFont italic = hint->font();
    italic.setItalic(true);
    hint->setFont(italic);
    // Read by nothing: the maker's form has no field for it.
    layout.Place<QCheckBox>("CheckBox1", { 132, 114, 277, 22 }, {})
        ->setText(QStringLiteral("Keep me informed"));
    centreOnMainScreen();
}

SendFeedback::~SendFeedback() = default;

SendFeedback *SendFeedback::Get()
{
    static SingleInstance<SendFeedback> instance;
    return instance.Get();
}

HTTPSocket::FormFields SendFeedback::ReportFields(const QDateTime &sentAt) const
{
    return ReportForm::Feedback(client(), MessageField->toPlainText(), sentAt);
}

void SendFeedback::centreOnMainScreen()
{
    if (const QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}
