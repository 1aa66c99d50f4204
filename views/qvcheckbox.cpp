#include "views/qvcheckbox.h"

#include "platform/unhandledfailure.h"

QVCheckBox::QVCheckBox(QWidget *parent)
    : QVSlaveControl(parent)
{
    connect(this, &QCheckBox::toggled, this, [this] { RunGuarded([this] { ReportChange(); }); });
}
