#pragma once

#include <cstdint>
#include <memory>

#include "platform/dictionary.h"

// One record of the in-memory log: a dictionary of properties by numeric id. A record that
// cannot get the memory for its dictionary tells the person in the error window and goes on
// without properties.
class QVLogMessage final : public Object
{
public:
    enum PropertyId : std::int32_t { Text = 1, Severity = 2, Source = 3, CreationTime = 5 };

    QVLogMessage();
    explicit QVLogMessage(const QString &text);
    QVLogMessage(std::int32_t severity, const QString &text, const QString &source);
    ~QVLogMessage() override;

    // Does nothing on a record without a dictionary.
    void SetProperty(std::int32_t id, const Value &value);
    // The value under the id, nil when there is none.
    Value GetProperty(std::int32_t id) const;
    bool HasProperty(std::int32_t id) const;

private:
    std::unique_ptr<Dictionary> myProperties;
};
