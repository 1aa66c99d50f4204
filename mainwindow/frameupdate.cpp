#include "mainwindow/frameupdate.h"

#include <QTimer>
#include <QWidget>

FrameUpdate::FrameUpdate(QWidget *widget)
    : QObject(widget)
    , myTimer(new QTimer(this))
{
    myTimer->setSingleShot(true);
    myTimer->setInterval(FrameMilliseconds);
    connect(myTimer, &QTimer::timeout, widget, qOverload<>(&QWidget::update));
}

void FrameUpdate::Request()
{
    if (!myTimer->isActive())
        myTimer->start();
}
