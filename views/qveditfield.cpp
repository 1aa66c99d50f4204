#include "views/qveditfield.h"

#include <QKeyEvent>

#include "foundation/qvstandardevent.h"
#include "platform/unhandledfailure.h"

QVEditField::QVEditField(QWidget *parent)
    : QVSlaveControl(parent)
{
    // Text set from code counts as a change too; the master silences the field before it
    // writes into it.
    connect(
        this, &QLineEdit::textChanged, this, [this] { RunGuarded([this] { ReportChange(); }); });
}

void QVEditField::keyPressEvent(QKeyEvent *event)
{
    bool handled = false;
    RunGuarded([&] { handled = QVStandardEvent::HandleStandardEvent(this, *event); });
    if (handled)
        event->accept();
    else
        QLineEdit::keyPressEvent(event);
}
