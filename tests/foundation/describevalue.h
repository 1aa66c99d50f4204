#pragma once

#include <QString>
#include <QStringList>

#include "platform/collection.h"
#include "platform/dictionary.h"
#include "platform/folderitem.h"
#include "platform/memoryblock.h"
#include "platform/value.h"

// A short text of a value with its kind, so that tests compare whole dictionaries at once:
// 42, 0.5d, "text", true, nil, #FF0000, date(...), {key: value, ...}, [item, ...],
// data(hex), file(path).
inline QString describeValue(const Value &value);

inline QString describeObject(const Object *object)
{
    QStringList parts;
    if (const auto *dictionary = dynamic_cast<const Dictionary *>(object)) {
        for (qsizetype i = 0; i < dictionary->Count(); ++i)
            parts << describeValue(dictionary->Key(i)) + QStringLiteral(": ")
                    + describeValue(dictionary->ValueAt(i));
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    if (const auto *collection = dynamic_cast<const Collection *>(object)) {
        for (qsizetype position = 1; position <= collection->Count(); ++position)
            parts << describeValue(collection->Item(position));
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    if (const auto *block = dynamic_cast<const MemoryBlock *>(object))
        return QStringLiteral("data(%1)").arg(QString::fromLatin1(block->Bytes().toHex()));
    if (const auto *file = dynamic_cast<const FolderItem *>(object))
        return QStringLiteral("file(%1)").arg(file->Path());
    return QStringLiteral("object");
}

inline QString describeValue(const Value &value)
{
    switch (value.kind()) {
    case Value::Kind::Nil:
        return QStringLiteral("nil");
    case Value::Kind::Integer:
        return QString::number(value.IntegerValue());
    case Value::Kind::Double:
        return QString::number(value.DoubleValue(), 'g', 17) + QLatin1Char('d');
    case Value::Kind::Date:
        return QStringLiteral("date(%1)").arg(value.DateValue().toString(Qt::ISODateWithMs));
    case Value::Kind::String:
        return QLatin1Char('"') + value.StringValue() + QLatin1Char('"');
    case Value::Kind::Boolean:
        return value.BooleanValue() ? QStringLiteral("true") : QStringLiteral("false");
    case Value::Kind::Color:
        return QLatin1Char('#') + QString::number(value.ColorValue().rgb, 16).toUpper();
    case Value::Kind::Object:
        return describeObject(value.ObjectValue().get());
    }
    return {};
}
