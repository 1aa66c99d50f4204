#include "download/waitforworkerswindow.h"

#include <initializer_list>

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include "download/qvgorvinmanager.h"
#include "foundation/projectpictures.h"
#include "foundation/windowlayout.h"
#include "platform/singleinstance.h"

namespace {

constexpr int fontPoints = 12;

const QSize layoutSize(415, 96);

// The sheet's texts are sized in points, not in the layout's pixels.
void setFontPoints(QWidget *control)
{
    QFont font = control->font();
    font.setPointSize(fontPoints);
    control->setFont(font);
}

} // namespace

WaitForWorkersWindow *WaitForWorkersWindow::Instance()
{
    static SingleInstance<WaitForWorkersWindow> sheet;
    return sheet.Get();
}

WaitForWorkersWindow::WaitForWorkersWindow()
{
    setObjectName(QStringLiteral("WaitForWorkersWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    WindowLayout layout(this, layoutSize);
    MainText = layout.Place<QLabel>("MainText", { 64, 14, 331, 22 }, WindowLayout::LeftTop);
    PollTimer = new QTimer(this);
    IconCanvas = layout.Place<QLabel>("Canvas1", { 20, 14, 32, 32 }, WindowLayout::LeftTop);
    // Escape closes the dialog as the button does; Return must not press it.
    ForceQuitButton = layout.PushButton(
        "PushButton1", { 261, 54, 134, 22 }, QStringLiteral("Force Quit"), WindowLayout::LeftTop);
    for (QWidget *control :
        std::initializer_list<QWidget *> { MainText, IconCanvas, ForceQuitButton })
        setFontPoints(control);
    setFixedSize(layoutSize);
    PollTimer->setObjectName(QStringLiteral("Timer1"));
    PollTimer->setInterval(PollMilliseconds);
    IconCanvas->setPixmap(QPixmap::fromImage(ProjectPictures::hist32()));
    IconCanvas->setFocusPolicy(Qt::NoFocus);
    connect(PollTimer, &QTimer::timeout, this, &WaitForWorkersWindow::Update);
    connect(
        ForceQuitButton, &QPushButton::clicked, this, &WaitForWorkersWindow::PushButton1_Action);
}

WaitForWorkersWindow::~WaitForWorkersWindow() = default;

void WaitForWorkersWindow::SetGorvinManager(QVGorvinManager *manager)
{
    myGorvinManager = manager;
}

void WaitForWorkersWindow::StartPolling()
{
    PollTimer->setSingleShot(false);
    PollTimer->start();
}

void WaitForWorkersWindow::Update()
{
    if (!myGorvinManager) {
        close();
        return;
    }
    const int active = myGorvinManager->GetNrOfActiveWorkers();
    if (active == 0)
        close();
    else
        MainText->setText(QStringLiteral("Waiting for %1 downloads to finish...").arg(active));
}

void WaitForWorkersWindow::ShowModalWithin(QWidget *window)
{
    setParent(window, Qt::Sheet | Qt::CustomizeWindowHint);
    setWindowModality(Qt::WindowModal);
    show();
}

void WaitForWorkersWindow::PushButton1_Action()
{
    // Nothing is said to the manager: its downloads under way go on.
    PollTimer->stop();
    close();
}
