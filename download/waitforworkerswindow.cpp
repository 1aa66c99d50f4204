#include "download/waitforworkerswindow.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>

#include "download/qvgorvinmanager.h"
#include "foundation/projectpictures.h"
#include "platform/singleinstance.h"

namespace {

constexpr int fontPoints = 12;

template <typename Control>
Control *place(Control *control, const char *name, const QRect &geometry)
{
    control->setObjectName(QLatin1String(name));
    control->setGeometry(geometry);
    QFont font = control->font();
    font.setPointSize(fontPoints);
    control->setFont(font);
    return control;
}

} // namespace

WaitForWorkersWindow *WaitForWorkersWindow::Instance()
{
    static SingleInstance<WaitForWorkersWindow> sheet;
    return sheet.Get();
}

WaitForWorkersWindow::WaitForWorkersWindow()
    : MainText(place(new QLabel(this), "MainText", QRect(64, 14, 331, 22)))
    , Timer1(new QTimer(this))
    , Canvas1(place(new QLabel(this), "Canvas1", QRect(20, 14, 32, 32)))
    , PushButton1(place(new QPushButton(QStringLiteral("Force Quit"), this), "PushButton1",
          QRect(261, 54, 134, 22)))
{
    setObjectName(QStringLiteral("WaitForWorkersWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedSize(415, 96);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(PollMilliseconds);
    Canvas1->setPixmap(QPixmap::fromImage(ProjectPictures::hist32()));
    Canvas1->setFocusPolicy(Qt::NoFocus);
    // Escape closes the dialog as the button does; Return must not press it.
    PushButton1->setAutoDefault(false);
    connect(Timer1, &QTimer::timeout, this, &WaitForWorkersWindow::Update);
    connect(PushButton1, &QPushButton::clicked, this, &WaitForWorkersWindow::PushButton1_Action);
}

WaitForWorkersWindow::~WaitForWorkersWindow() = default;

void WaitForWorkersWindow::SetGorvinManager(QVGorvinManager *manager)
{
    myGorvinManager = manager;
}

void WaitForWorkersWindow::StartPolling()
{
    Timer1->setSingleShot(false);
    Timer1->start();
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
    Timer1->stop();
    close();
}
