#pragma once

#include <QMainWindow>

// The default window until the Link Manager is built: a plain window of that name, so
// the program has a window and a menu bar.
class PlainLinkManager final : public QMainWindow
{
    Q_OBJECT

public:
    PlainLinkManager();

    // The one window; a new one after the last one was closed.
    static PlainLinkManager *Get();
};
