#include "mainwindow/aboutbox.h"

#include <QEvent>
#include <QLabel>
#include <QPainter>

#include "foundation/appversion.h"
#include "foundation/qvglobals.h"
#include "foundation/windowlayout.h"
#include "platform/singleinstance.h"

namespace {

constexpr int namePixels = 18;

QLabel *centredText(WindowLayout &layout, const char *name, const QRect &rect, const QString &text)
{
    QLabel *label = layout.StaticText(name, rect, text, Qt::AlignHCenter, WindowLayout::LeftRight);
    WindowLayout::SetColour(label, QPalette::WindowText, Qt::black);
    return label;
}

} // namespace

AboutBox::AboutBox()
{
    setObjectName(QStringLiteral("AboutBox"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("About Harrowin"));
    WindowLayout::SetWindowLook(this);
    WindowLayout layout(this, QSize(231, 242));
    QLabel *name
        = centredText(layout, "StaticText1", { 4, 90, 223, 20 }, QStringLiteral("Harrowin "));
    QFont large = name->font();
    large.setPixelSize(namePixels);
    name->setFont(large);
    centredText(layout, "StaticText2", { 4, 145, 223, 20 }, QStringLiteral("Download Automation"));
    centredText(layout, "StaticText3", { 4, 195, 223, 34 },
        QStringLiteral("Made by quorvel\nAll rights reserved."));
    VersionText = centredText(layout, "StaticText4", { 4, 113, 223, 20 }, QStringLiteral("-"));
    LogoCanvas = layout.Place<QWidget>("Canvas1", { 83, 14, 64, 64 }, Qt::Edges());
    // Erases to the window's background before each paint.
    LogoCanvas->setAutoFillBackground(true);
    LogoCanvas->installEventFilter(this);
    layout.Separator("Separator1", { 4, 179, 222, 4 }, Qt::Edges());
    StaticText4_Open();
}

AboutBox::~AboutBox() = default;

AboutBox *AboutBox::Get()
{
    static SingleInstance<AboutBox> instance;
    return instance.Get();
}

QString AboutBox::ReleaseText(int major, int minor, int bug, int nonRelease)
{
    return QStringLiteral("Release %1.%2.%3 [%4]").arg(major).arg(minor).arg(bug).arg(nonRelease);
}

bool AboutBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == LogoCanvas && event->type() == QEvent::Paint) {
        Canvas1_Paint();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void AboutBox::StaticText4_Open()
{
    VersionText->setText(ReleaseText(AppVersion::MajorVersion, AppVersion::MinorVersion,
        AppVersion::BugVersion, AppVersion::NonReleaseVersion));
}

// A new logo at every paint, drawn smoothly scaled into the whole canvas.
void AboutBox::Canvas1_Paint()
{
    const QImage logo = QVGlobals::GetAppLogo();
    if (logo.isNull())
        return;
    QPainter painter(LogoCanvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(LogoCanvas->rect(), logo, logo.rect());
}
