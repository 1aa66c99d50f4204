#include "views/qvcheckbox.h"

#include "platform/unhandledfailure.h"

QVCheckBox::QVCheckBox(QWidget *parent)
    : QVSlaveControl(parent)
{
    connect(this, &QCheckBox::toggled, this, [this] { RunGuarded([this] { ReportChange(); }); });
}

void QVCheckBox::ShowValue(const QString &value)
{
    setChecked(value == QLatin1String("true"));
}

QString QVCheckBox::CurrentValue() const
{
    return isChecked() ? QStringLiteral("true") : QStringLiteral("false");
}
