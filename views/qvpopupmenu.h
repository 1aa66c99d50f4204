#pragma once

#include <QComboBox>

#include "views/qvslavecontrol.h"

// A pop-up menu bound to a field of its master's selected record: the value is the text of
// the selected row, and a value selects the last row with that text (none when no row has
// it). Every change of selection is reported, then raises ValueChanged, which comes also
// while notifications are off.
class QVPopupMenu final : public QVSlaveControl<QComboBox>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QVPopupMenu)

public:
    explicit QVPopupMenu(QWidget *parent = nullptr);

    void ShowValue(const QString &value) override;
    // An empty value may be a row's text, so no record is no row at all.
    void ShowNoRecord() override { setCurrentIndex(-1); }
    QString CurrentValue() const override { return currentText(); }

Q_SIGNALS:
    void ValueChanged();
};
