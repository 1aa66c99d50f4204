#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>
#include <variant>

#include <QDateTime>
#include <QHashFunctions>
#include <QString>

#include "platform/object.h"

// An RGB colour held as the number RRGGBB, eight bits a channel.
struct Color
{
    std::uint32_t rgb = 0;
    friend bool operator==(Color, Color) = default;
};

// The variant value of the system: nil, a 32-bit integer, a double, a date, a string, a
// boolean, a colour or a reference to an object. Conversions between the scalar kinds
// follow the usual variant rules (a string "12" reads as the integer 12, a boolean as 1
// or 0, nil as 0 or ""); objects never convert.
class Value
{
public:
    enum class Kind { Nil, Integer, Double, Date, String, Boolean, Color, Object };

    Value() = default;
    Value(std::int32_t v) : myData(v) { }
    Value(double v) : myData(v) { }
    Value(const QDateTime &v) : myData(v) { }
    Value(const QString &v) : myData(v) { }
    Value(const char *utf8) : myData(QString::fromUtf8(utf8)) { }
    Value(bool v) : myData(v) { }
    Value(Color v) : myData(v) { }
    template<typename T, typename = std::enable_if_t<std::is_base_of_v<Object, T>>>
    Value(std::shared_ptr<T> v) : myData(ObjectRef(std::move(v)))
    {
        if (!std::get<ObjectRef>(myData))
            myData = std::monostate {};
    }

    Kind kind() const { return static_cast<Kind>(myData.index()); }
    bool IsNil() const { return kind() == Kind::Nil; }
    bool IsNumeric() const { return kind() == Kind::Integer || kind() == Kind::Double; }

    std::int32_t IntegerValue() const;
    double DoubleValue() const;
    QString StringValue() const;
    bool BooleanValue() const;
    QDateTime DateValue() const;
    Color ColorValue() const;
    ObjectRef ObjectValue() const;

    // The held object as T, or null when the value holds no object of that class.
    template<typename T>
    std::shared_ptr<T> As() const
    {
        return std::dynamic_pointer_cast<T>(ObjectValue());
    }

    // Same kind and same content; objects only when they are the same object.
    friend bool operator==(const Value &a, const Value &b) { return a.myData == b.myData; }

private:
    std::variant<std::monostate, std::int32_t, double, QDateTime, QString, bool, Color, ObjectRef>
            myData;
};

size_t qHash(const Value &value, size_t seed = 0);
