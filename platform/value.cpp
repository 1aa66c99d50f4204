#include "platform/value.h"

#include <cmath>
#include <limits>

#include <QRegularExpression>

Object::~Object() = default;

namespace {

// Reads the leading number of a text the way a variant conversion does: blanks first,
// then an optional sign, digits and exponent; anything after them is ignored, no number
// gives 0.
double leadingNumber(const QString &text)
{
    static const QRegularExpression number(
            QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)"));
    const QRegularExpressionMatch match = number.match(text);
    return match.hasMatch() ? match.captured(0).trimmed().toDouble() : 0;
}

std::int32_t clampToInt32(double v)
{
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (v <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

} // namespace

std::int32_t Value::IntegerValue() const
{
    switch (kind()) {
    case Kind::Integer:
        return std::get<std::int32_t>(myData);
    case Kind::Double:
        return clampToInt32(std::get<double>(myData));
    case Kind::String:
        return clampToInt32(leadingNumber(std::get<QString>(myData)));
    case Kind::Boolean:
        return std::get<bool>(myData) ? 1 : 0;
    case Kind::Color:
        return static_cast<std::int32_t>(std::get<Color>(myData).rgb);
    default:
        return 0;
    }
}

double Value::DoubleValue() const
{
    switch (kind()) {
    case Kind::Integer:
        return std::get<std::int32_t>(myData);
    case Kind::Double:
        return std::get<double>(myData);
    case Kind::String:
        return leadingNumber(std::get<QString>(myData));
    case Kind::Boolean:
        return std::get<bool>(myData) ? 1 : 0;
    case Kind::Date:
        return std::get<QDateTime>(myData).toSecsSinceEpoch();
    default:
        return 0;
    }
}

QString Value::StringValue() const
{
    switch (kind()) {
    case Kind::Integer:
        return QString::number(std::get<std::int32_t>(myData));
    case Kind::Double:
        return QString::number(std::get<double>(myData), 'g', 15);
    case Kind::String:
        return std::get<QString>(myData);
    case Kind::Boolean:
        return std::get<bool>(myData) ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Date:
        return std::get<QDateTime>(myData).toString(Qt::ISODate);
    case Kind::Color:
        return QStringLiteral("&h%1").arg(std::get<Color>(myData).rgb, 6, 16, QLatin1Char('0'));
    default:
        return {};
    }
}

bool Value::BooleanValue() const
{
    switch (kind()) {
    case Kind::Boolean:
        return std::get<bool>(myData);
    case Kind::Integer:
        return std::get<std::int32_t>(myData) != 0;
    case Kind::Double:
        return std::get<double>(myData) != 0;
    case Kind::String:
        return std::get<QString>(myData).compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
    default:
        return false;
    }
}

QDateTime Value::DateValue() const
{
    if (kind() == Kind::Date)
        return std::get<QDateTime>(myData);
    if (kind() == Kind::String)
        return QDateTime::fromString(std::get<QString>(myData), Qt::ISODate);
    return {};
}

Color Value::ColorValue() const
{
    if (kind() == Kind::Color)
        return std::get<Color>(myData);
    if (kind() == Kind::Integer)
        return Color { static_cast<std::uint32_t>(std::get<std::int32_t>(myData)) & 0xFFFFFFu };
    return {};
}

ObjectRef Value::ObjectValue() const
{
    if (kind() == Kind::Object)
        return std::get<ObjectRef>(myData);
    return {};
}

size_t qHash(const Value &value, size_t seed)
{
    const size_t kindSeed = ::qHash(static_cast<int>(value.kind()), seed);
    switch (value.kind()) {
    case Value::Kind::Nil:
        return kindSeed;
    case Value::Kind::Integer:
        return ::qHash(value.IntegerValue(), kindSeed);
    case Value::Kind::Double:
        return ::qHash(value.DoubleValue(), kindSeed);
    case Value::Kind::Date:
        return ::qHash(value.DateValue(), kindSeed);
    case Value::Kind::String:
        return ::qHash(value.StringValue(), kindSeed);
    case Value::Kind::Boolean:
        return ::qHash(value.BooleanValue(), kindSeed);
    case Value::Kind::Color:
        return ::qHash(value.ColorValue().rgb, kindSeed);
    case Value::Kind::Object:
        return ::qHash(value.ObjectValue().get(), kindSeed);
    }
    return kindSeed;
}
