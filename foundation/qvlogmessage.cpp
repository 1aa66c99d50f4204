#include "foundation/qvlogmessage.h"

#include <QDateTime>

QVLogMessage::QVLogMessage() : QVLogMessage(1, QString(), QStringLiteral("Local")) { }

QVLogMessage::QVLogMessage(const QString &text) : QVLogMessage(1, text, QStringLiteral("Local")) { }

QVLogMessage::QVLogMessage(std::int32_t severity, const QString &text, const QString &source)
{
    SetProperty(Severity, severity);
    SetProperty(Text, text);
    SetProperty(Source, source);
    const double seconds = QDateTime::currentMSecsSinceEpoch() / 1000.0;
    SetProperty(CreationTime, QString::number(seconds, 'f', 3));
}

void QVLogMessage::SetProperty(std::int32_t id, const Value &value)
{
    myProperties.SetValue(id, value);
}

Value QVLogMessage::GetProperty(std::int32_t id) const
{
    return myProperties.Lookup(id, Value());
}

bool QVLogMessage::HasProperty(std::int32_t id) const
{
    return myProperties.HasKey(id);
}
