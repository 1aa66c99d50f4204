#include "foundation/qvwindowposition.h"

#include <QStringList>
#include <QWidget>

#include "foundation/qvapppreferences.h"
#include "foundation/qvglobals.h"

namespace QVTools {
namespace {

QString keyFor(const QString &postfix)
{
    return QStringLiteral("winPrefix") + postfix;
}

// The leading number of a field, as a 32-bit integer; a missing field or one that does not
// begin with a number gives 0.
std::int32_t coordinate(const QStringList &fields, qsizetype index)
{
    return index < fields.size() ? Value(fields.at(index)).IntegerValue() : 0;
}

} // namespace

void SetWindowPositionBasedOnPostfix(QWidget *window, const QString &postfix)
{
    QVAppPreferences *preferences = QVGlobals::GetPreferences();
    if (!window || !preferences)
        return;
    const QString text = preferences->GetProperty(keyFor(postfix)).StringValue();
    if (text.isEmpty())
        return;
    const QStringList fields = text.split(QLatin1Char(','));
    const std::int32_t left = coordinate(fields, 0);
    const std::int32_t top = coordinate(fields, 1);
    // 0 stands for "not stored": a window at exactly 0 is not put back there.
    if (left != 0 && top != 0)
        window->move(left, top);
}

void SaveWindowPositionBasedOnPostfix(QWidget *window, const QString &postfix)
{
    QVAppPreferences *preferences = QVGlobals::GetPreferences();
    if (!window || !preferences)
        return;
    const QPoint position = window->pos();
    preferences->SetProperty(
        keyFor(postfix), QStringLiteral("%1,%2").arg(position.x()).arg(position.y()));
}

} // namespace QVTools
