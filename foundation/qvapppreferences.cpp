#include "foundation/qvapppreferences.h"

#include <array>
#include <utility>

namespace {

const std::array<std::pair<QString, Value>, 4> &defaults()
{
    static const std::array<std::pair<QString, Value>, 4> values = { {
        { QStringLiteral("enableUpdateCheck"), false },
        { QStringLiteral("localDownloadFolder"), QString() },
        { QStringLiteral("numberOfWorkers"), std::int32_t { 20 } },
        { QStringLiteral("fastScrollThumbnail"), false },
    } };
    return values;
}

} // namespace

QVAppPreferences::QVAppPreferences()
    : QVPreferences(QStringLiteral("com.quorvel.Harrowin.plist"))
{
    for (const auto &[key, value] : defaults())
        SetDefaultProperty(key, value);
}

void QVAppPreferences::ResetDefaults()
{
    for (const auto &[key, value] : defaults())
        SetProperty(key, value);
}
