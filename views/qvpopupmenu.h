#pragma once

#include <QComboBox>

#include "views/qvslavecontrol.h"

// A pop-up menu bound to a field of its master's selected record: the value is the text of
// the selected row. Every change of selection is reported, then raises ValueChanged, which
// comes also while notifications are off.
class QVPopupMenu final : public QVSlaveControl<QComboBox>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QVPopupMenu)

public:
    explicit QVPopupMenu(QWidget *parent = nullptr);

Q_SIGNALS:
    void ValueChanged();
};
