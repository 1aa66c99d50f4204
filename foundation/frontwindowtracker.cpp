#include "foundation/frontwindowtracker.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>

namespace {

// Menus, tool tips and the like are windows to Qt but never the front window.
bool isTrackedWindow(const QWidget *widget)
{
    if (!widget || !widget->isWindow())
        return false;
    switch (widget->windowType()) {
    case Qt::Window:
    case Qt::Dialog:
    case Qt::Sheet:
    case Qt::Drawer:
    case Qt::Tool:
        return true;
    default:
        return false;
    }
}

} // namespace

FrontWindowTracker::FrontWindowTracker(QObject *parent)
    : QObject(parent)
{
    // Windows shown before the tracker existed: the active one in front, the rest after it.
    bringToFront(QApplication::activeWindow());
    for (QWidget *window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && !myOrder.contains(window))
            myOrder.append(window);
    }
    myLastFront = Front();
    myHadFront = myLastFront != nullptr;
    qApp->installEventFilter(this);
}

FrontWindowTracker &FrontWindowTracker::Get()
{
    static QPointer<FrontWindowTracker> tracker;
    if (!tracker)
        tracker = new FrontWindowTracker(qApp);
    return *tracker;
}

QWidget *FrontWindowTracker::Front() const
{
    if (QWidget *active = QApplication::activeWindow(); counts(active))
        return active;
    for (const QPointer<QWidget> &window : myOrder) {
        if (counts(window))
            return window;
    }
    return nullptr;
}

bool FrontWindowTracker::counts(const QWidget *window)
{
    return isTrackedWindow(window) && window->isVisible() && !IsGlobalFloatingWindow(window)
        && !NeverActivates(window);
}

bool FrontWindowTracker::IsGlobalFloatingWindow(const QWidget *window)
{
    return window->windowType() == Qt::Tool
        && window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

bool FrontWindowTracker::NeverActivates(const QWidget *window)
{
    return window->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus);
}

bool FrontWindowTracker::eventFilter(QObject *watched, QEvent *event)
{
    if (!watched->isWidgetType())
        return false;
    auto *const widget = static_cast<QWidget *>(watched);
    switch (event->type()) {
    case QEvent::Show:
    case QEvent::WindowActivate:
        bringToFront(widget);
        break;
    case QEvent::Hide:
    case QEvent::WindowDeactivate:
        if (widget->isWindow())
            scheduleCheck();
        break;
    default:
        break;
    }
    return false;
}

void FrontWindowTracker::bringToFront(QWidget *window)
{
    if (!isTrackedWindow(window) || NeverActivates(window))
        return;
    myOrder.removeIf([window](const QPointer<QWidget> &w) { return !w || w == window; });
    myOrder.prepend(window);
    connect(window, &QObject::destroyed, this, &FrontWindowTracker::scheduleCheck,
        Qt::UniqueConnection);
    scheduleCheck();
}

// Checked from the event loop, so listeners never run inside a window's show, hide or
// destruction.
void FrontWindowTracker::scheduleCheck()
{
    if (myCheckPending)
        return;
    myCheckPending = true;
    QTimer::singleShot(0, this, &FrontWindowTracker::check);
}

void FrontWindowTracker::check()
{
    myCheckPending = false;
    QWidget *const front = Front();
    // A front window deleted in the meantime reads as nil here, yet it was a change.
    if (front == myLastFront && (front || !myHadFront))
        return;
    myLastFront = front;
    myHadFront = front != nullptr;
    Q_EMIT FrontChanged();
}
