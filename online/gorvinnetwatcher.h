#pragma once

#include <QWidget>

class QLabel;
class QTreeWidget;
class WindowLayout;

// The window that would list the links of other users. Nothing fills its list, and its
// timer ticks without an action: the switch shares nothing, so there is nothing to show.
class GorvinNetWatcher final : public QWidget
{
    Q_OBJECT

public:
    GorvinNetWatcher();

    // The one window; a new one after the last one was closed.
    static GorvinNetWatcher *Get();

private:
    void makeList(WindowLayout &layout);
    void makeText(WindowLayout &layout);

    QTreeWidget *myList = nullptr;
    QLabel *myText = nullptr;
};
