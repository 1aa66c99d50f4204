#pragma once

#include <QObject>

class QTimer;
class QWidget;

// Repaints a widget at most once a frame. Pictures can arrive far faster than a screen shows
// them; painting each one would keep the event loop busy with frames nobody sees.
class FrameUpdate final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FrameUpdate)

public:
    static constexpr int FrameMilliseconds = 16;

    // Belongs to the widget.
    explicit FrameUpdate(QWidget *widget);

    // The widget is repainted at the end of the current frame.
    void Request();

private:
    QTimer *myTimer;
};
