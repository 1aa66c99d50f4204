#include "foundation/qvlogmessage.h"

#include <new>

#include <QDateTime>

#include "foundation/appservices.h"

QVLogMessage::QVLogMessage()
    : QVLogMessage(1, QString(), QStringLiteral("Local"))
{ }

QVLogMessage::QVLogMessage(const QString &text)
    : QVLogMessage(1, text, QStringLiteral("Local"))
{ }

QVLogMessage::QVLogMessage(std::int32_t severity, const QString &text, const QString &source)
{
    try {
        myProperties = std::make_unique<Dictionary>();
        SetProperty(Severity, severity);
        SetProperty(Text, text);
        SetProperty(Source, source);
        const double seconds = QDateTime::currentMSecsSinceEpoch() / 1000.0;
        SetProperty(CreationTime, QString::number(seconds, 'f', 3));
    } catch (const std::bad_alloc &) {
        myProperties.reset();
        if (AppServices *app = App()) {
            app->ShowError(
                QStringLiteral("The application failed to request new memory from your system."),
                QStringLiteral("Location LM/C2"));
        }
    }
}

QVLogMessage::~QVLogMessage() = default;

void QVLogMessage::SetProperty(std::int32_t id, const Value &value)
{
    if (myProperties)
        myProperties->SetValue(id, value);
}

Value QVLogMessage::GetProperty(std::int32_t id) const
{
    return myProperties ? myProperties->Lookup(id, Value()) : Value();
}

bool QVLogMessage::HasProperty(std::int32_t id) const
{
    return myProperties && myProperties->HasKey(id);
}
