#include "foundation/qvtools.h"

#include <QList>

#include "platform/exceptions.h"
#include "platform/kitcalls.h"
#include "platform/prompts.h"
#include "platform/systemlog.h"

namespace QVTools {
namespace {

const QString lineEnd = QStringLiteral("\n");

// Cuts in characters (code points), so a character outside the basic plane is never split.
QString keepCharacters(const QString &s, std::int32_t n, bool fromLeft)
{
    const QList<uint> characters = s.toUcs4();
    const qsizetype count = characters.size() - static_cast<qsizetype>(n);
    if (count <= 0)
        return {};
    if (count >= characters.size())
        return s;
    const qsizetype start = fromLeft ? 0 : characters.size() - count;
    return QString::fromUcs4(reinterpret_cast<const char32_t *>(characters.constData()) + start, count);
}

template<typename T>
bool is(const RuntimeException *exception)
{
    return dynamic_cast<const T *>(exception) != nullptr;
}

// The first row whose class the exception belongs to gives the message prefix.
QString prefixFor(const RuntimeException *exception)
{
    if (is<IllegalCastException>(exception))
        return QStringLiteral("IllegalCastException in ");
    if (is<InvalidParentException>(exception))
        return QStringLiteral("Unhandled InvalidParentException error in '");
    if (is<KeyChainException>(exception))
        return QStringLiteral("KeyChainException in ");
    if (is<KeyNotFoundException>(exception))
        return QStringLiteral("KeyNotFoundException in ");
    if (is<NilObjectException>(exception))
        return QStringLiteral("NilObjectException in ");
    if (is<NoOpenTransportException>(exception))
        return QStringLiteral("Unhandled NoOpenTransportException error in'");
    if (is<OLEException>(exception))
        return QStringLiteral("Unhandled OLEException error in '");
    if (is<OutOfBoundsException>(exception))
        return QStringLiteral("OutOfBoundsException in ");
    if (is<OutOfMemoryException>(exception))
        return QStringLiteral("OutOfMemoryException in ");
    if (is<RegExException>(exception))
        return QStringLiteral("RegExException in ");
    if (is<RuntimeException>(exception))
        return QStringLiteral("Unhandled RuntimeException error in '");
    return {};
}

} // namespace

QString LeftBut(const QString &s, std::int32_t n)
{
    return keepCharacters(s, n, true);
}

QString RightBut(const QString &s, std::int32_t n)
{
    return keepCharacters(s, n, false);
}

void Assert(bool condition, const QString &message)
{
    SystemLog::Write(1003, QStringLiteral("Tambrel - ") + message);
    Assert(condition, message, QStringLiteral("Please report an error to quorvel!"));
}

void Assert(bool condition, const QString &message, const QString &extra)
{
    if (condition)
        return;
    Prompts::Current().MsgBox(message + lineEnd + lineEnd + extra);
    CrashUglyTolva();
}

bool HandleException(const RuntimeException *exception, const QString &place)
{
    try {
        const QString prefix = prefixFor(exception);
        if (prefix.isEmpty())
            return false;
        Prompts::Current().MsgBox(prefix + place);
        return true;
    } catch (...) {
        Prompts::Current().MsgBox(QStringLiteral("HandleException Error"));
        return true;
    }
}

} // namespace QVTools
