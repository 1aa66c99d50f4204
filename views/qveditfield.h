#pragma once

#include <QLineEdit>

#include "views/qvslavecontrol.h"

// A one-line edit field bound to a field of its master's selected record. It reports every
// change of its text, so each keystroke reaches the model at once, and it carries out the
// standard edit keys itself.
class QVEditField final : public QVSlaveControl<QLineEdit>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QVEditField)

public:
    explicit QVEditField(QWidget *parent = nullptr);

    void ShowValue(const QString &value) override { setText(value); }
    QString CurrentValue() const override { return text(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
