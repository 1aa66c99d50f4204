#pragma once

#include <QCheckBox>

#include "views/qvslavecontrol.h"

// A check box bound to a field of its master's selected record: ticked for the value
// "true", unticked for any other, and "true" or "false" back. It reports every change of its
// state.
class QVCheckBox final : public QVSlaveControl<QCheckBox>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QVCheckBox)

public:
    explicit QVCheckBox(QWidget *parent = nullptr);

    void ShowValue(const QString &value) override;
    QString CurrentValue() const override;
};
