#pragma once

#include <QCloseEvent>
#include <QCoreApplication>
#include <QWidget>
#include <QWindow>

// Asks a shown window to close as the window manager does for its close box, Alt+F4 or the
// title bar's menu: through the window's platform window, so that the widget gets the close
// as a spontaneous event. True when the window accepted it.
inline bool closeAsWindowManager(QWidget *window)
{
    QCloseEvent close;
    QCoreApplication::sendEvent(window->windowHandle(), &close);
    return close.isAccepted();
}
