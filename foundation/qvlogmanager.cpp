#include "foundation/qvlogmanager.h"

#include "foundation/qvlogmessage.h"
#include "foundation/qvtools.h"

QVLogManager::QVLogManager()
{
    ReInit();
    myIsEnabled = false;
}

void QVLogManager::ReInit()
{
    myLogMessages.clear();
}

void QVLogManager::append(const Value &record)
{
    QVTools::Assert(!record.IsNil(), QStringLiteral("QVLogManager: NIL log message"));
    const auto message = record.As<QVLogMessage>();
    QVTools::Assert(record.IsNil() || message != nullptr,
                    QStringLiteral("QVLogManager: Isn't a QVLogMessage"));
    if (message)
        myLogMessages.append(message);
}

void QVLogManager::AddLogMessage(const Value &record)
{
    if (myIsEnabled)
        append(record);
}

void QVLogManager::AddLogMessage(const QString &text)
{
    if (myIsEnabled)
        append(std::make_shared<QVLogMessage>(text));
}

void QVLogManager::DeleteLogMessage(const Value &record)
{
    QVTools::Assert(!record.IsNil(), QStringLiteral("QVLogManager: nil to delete"));
    const auto message = record.As<QVLogMessage>();
    QVTools::Assert(record.IsNil() || message != nullptr,
                    QStringLiteral("QVLogManager: No log message!"));
    const qsizetype at = message ? myLogMessages.indexOf(message) : -1;
    QVTools::Assert(record.IsNil() || at >= 0,
                    QStringLiteral("QVLogManager: Can't remove non-existent LM"));
    if (at >= 0)
        myLogMessages.removeAt(at);
}

std::shared_ptr<QVLogMessage> QVLogManager::GetMessageByIndex(std::int32_t index) const
{
    QVTools::Assert(index >= 0, QStringLiteral("QVLogManager: Index low"));
    if (index < 0 || index >= myLogMessages.size())
        return {};
    return myLogMessages.at(index);
}

std::int32_t QVLogManager::GetLastLogMessageIndex() const
{
    return static_cast<std::int32_t>(myLogMessages.size()) - 1;
}

std::int32_t QVLogManager::GetLogMessageCount() const
{
    return static_cast<std::int32_t>(myLogMessages.size());
}

std::shared_ptr<QVLogMessage> QVLogManager::GetMessageUsingSeverityByIndex(std::int32_t index,
                                                                           std::int32_t severity) const
{
    std::int32_t seen = 0;
    for (const auto &message : myLogMessages) {
        if (message->GetProperty(QVLogMessage::Severity).IntegerValue() != severity)
            continue;
        if (seen++ == index)
            return message;
    }
    return {};
}
