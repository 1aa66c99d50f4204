#include "views/qvpopupmenu.h"

#include "platform/unhandledfailure.h"

QVPopupMenu::QVPopupMenu(QWidget *parent)
    : QVSlaveControl(parent)
{
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        RunGuarded([this] { ReportChange(); });
        Q_EMIT ValueChanged();
    });
}
