#include "views/qvbevelbutton.h"

#include "views/qvactiontarget.h"
#include "views/runguarded.h"

QVBevelButton::QVBevelButton(QWidget *parent)
    : QPushButton(parent)
{
    connect(this, &QPushButton::clicked, this, [this] {
        RunGuarded([this] {
            if (myTarget)
                myTarget->PerformAction(this, myActionMessage);
        });
    });
}

void QVBevelButton::AttachTargetAndMessage(QVActionTarget *target, const QString &message)
{
    myTarget = target;
    myActionMessage = message;
}
