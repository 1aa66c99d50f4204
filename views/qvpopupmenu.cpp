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

void QVPopupMenu::ShowValue(const QString &value)
{
    int row = count() - 1;
    while (row >= 0 && itemText(row) != value)
        --row;
    setCurrentIndex(row);
}
