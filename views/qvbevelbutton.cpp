#include "views/qvbevelbutton.h"

#include "platform/unhandledfailure.h"
#include "views/qvactiontarget.h"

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
