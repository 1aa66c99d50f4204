#include "foundation/qvwindowposition.h"

#include <algorithm>

#include <QGuiApplication>
#include <QScreen>
#include <QStringList>
#include <QWidget>

#include "foundation/qvapppreferences.h"
#include "foundation/qvglobals.h"

namespace QVTools {
namespace {

// The leading number of a field, as a 32-bit integer; a missing field or one that does not
// begin with a number gives 0.
std::int32_t coordinate(const QStringList &fields, qsizetype index)
{
    return index < fields.size() ? Value(fields.at(index)).IntegerValue() : 0;
}

// Before the window is first shown its frame is unknown: a title bar of this height is assumed.
constexpr int assumedTitleBarHeight = 24;
// Enough of the title bar to grab with the mouse.
constexpr int gripWidth = 48;
constexpr int gripHeight = 12;

// The window's title bar if the window's frame stood at the position.
QRect titleBarAt(const QWidget *window, QPoint position)
{
    const QRect frame = window->frameGeometry();
    const int frameTop = window->geometry().top() - frame.top();
    return { position, QSize(frame.width(), frameTop > 0 ? frameTop : assumedTitleBarHeight) };
}

bool canBeGrabbed(const QRect &titleBar)
{
    const int width = std::min(titleBar.width(), gripWidth);
    const int height = std::min(titleBar.height(), gripHeight);
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect visible = titleBar.intersected(screen->availableGeometry());
        if (visible.width() >= width && visible.height() >= height)
            return true;
    }
    return false;
}

int distance(const QRect &from, const QRect &to)
{
    const int dx = std::max({ 0, to.left() - from.right(), from.left() - to.right() });
    const int dy = std::max({ 0, to.top() - from.bottom(), from.top() - to.bottom() });
    return dx + dy;
}

// A stored position from a screen that is gone, or any value far off, would open the window
// where nobody can see or grab it: it goes to the nearest place on the nearest screen instead,
// whole when it fits.
QPoint onAScreen(const QWidget *window, QPoint position)
{
    const QRect titleBar = titleBarAt(window, position);
    const QList<QScreen *> screens = QGuiApplication::screens();
    if (screens.isEmpty() || canBeGrabbed(titleBar))
        return position;
    const QScreen *nearest = *std::min_element(
        screens.begin(), screens.end(), [&titleBar](const QScreen *a, const QScreen *b) {
            return distance(titleBar, a->availableGeometry())
                < distance(titleBar, b->availableGeometry());
        });
    const QRect area = nearest->availableGeometry();
    const QSize frame = window->frameGeometry().size();
    const int right = std::max(area.left(), area.right() + 1 - frame.width());
    const int bottom = std::max(area.top(), area.bottom() + 1 - frame.height());
    return { std::clamp(position.x(), area.left(), right),
        std::clamp(position.y(), area.top(), bottom) };
}

// The same for the inside of the window at that position. Until the window is shown its frame
// is unknown, and the inside counts as the frame.
QPoint clientOnAScreen(const QWidget *window, QPoint client)
{
    const QPoint frameOffset = window->geometry().topLeft() - window->frameGeometry().topLeft();
    return onAScreen(window, client - frameOffset) + frameOffset;
}

} // namespace

void SetWindowPositionBasedOnPostfix(QWidget *window, const QString &postfix)
{
    QVAppPreferences *preferences = QVGlobals::GetPreferences();
    if (!window || !preferences)
        return;
    const QString text = preferences->WindowPosition(postfix);
    if (text.isEmpty())
        return;
    const QStringList fields = text.split(QLatin1Char(','));
    const std::int32_t left = coordinate(fields, 0);
    const std::int32_t top = coordinate(fields, 1);
    // 0 stands for "not stored": a window at exactly 0 is not put back there.
    if (left != 0 && top != 0)
        window->setGeometry(QRect(clientOnAScreen(window, QPoint(left, top)), window->size()));
}

void SaveWindowPositionBasedOnPostfix(QWidget *window, const QString &postfix)
{
    QVAppPreferences *preferences = QVGlobals::GetPreferences();
    if (!window || !preferences)
        return;
    const QPoint position = window->geometry().topLeft();
    preferences->SetWindowPosition(
        postfix, QStringLiteral("%1,%2").arg(position.x()).arg(position.y()));
}

} // namespace QVTools
