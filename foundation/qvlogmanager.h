#pragma once

#include <cstdint>
#include <memory>

#include <QList>

#include "platform/value.h"

class QVLogMessage;

// The program's in-memory log: records are kept for the run and never written out.
// Adding works only while enabled; reading and deleting work always.
class QVLogManager final
{
public:
    QVLogManager();

    void ReInit();
    void SetEnabled(bool enabled) { myIsEnabled = enabled; }
    bool IsEnabled() const { return myIsEnabled; }

    // The record may be any value; only a log record is added.
    void AddLogMessage(const Value &record);
    void AddLogMessage(const QString &text);
    void AddLogMessage(const char *text) { AddLogMessage(QString::fromUtf8(text)); }
    void DeleteLogMessage(const Value &record);

    // The record at the index, nil beyond the last one or below 0.
    std::shared_ptr<QVLogMessage> GetMessageByIndex(std::int32_t index) const;
    std::int32_t GetLastLogMessageIndex() const;
    std::int32_t GetLogMessageCount() const;
    // The index-th record (from 0) among those of the given severity, nil when there is none.
    std::shared_ptr<QVLogMessage> GetMessageUsingSeverityByIndex(std::int32_t index,
                                                                 std::int32_t severity) const;

private:
    void append(const Value &record);

    QList<std::shared_ptr<QVLogMessage>> myLogMessages;
    bool myIsEnabled = false;
};
