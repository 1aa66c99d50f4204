#pragma once

#include <QWidget>

// The program's help: three tabs of text on what the program is for, how a link becomes a
// link pattern and which placeholders a pattern may hold. The texts can be edited, but
// nothing keeps the edits: a new window shows the texts as written. At most one window
// exists.
class HelpWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HelpWindow)

public:
    HelpWindow();
    ~HelpWindow() override;

    // The one window, made when none is open; the caller shows it.
    static HelpWindow *Get();
};
