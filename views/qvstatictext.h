#pragma once

#include <QLabel>

#include "views/qvslavecontrol.h"

// A static text bound to a field of its master's selected record. Its text changes only
// through SetValue (or the master), which raises DataChanged. A clickable one opens its
// text as a web link.
class QVStaticText final : public QVSlaveControl<QLabel>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QVStaticText)

public:
    explicit QVStaticText(QWidget *parent = nullptr);

    // Sets the text, raises DataChanged in every case, then reports to the master.
    void SetValue(const QString &text);

    void ShowValue(const QString &value) override { SetValue(value); }
    QString CurrentValue() const override { return text(); }

    // Whether a click opens the text as a link; off unless the layout sets it.
    bool isClickableURL = false;

Q_SIGNALS:
    void DataChanged();

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    void openAsLink() const;
};
