#pragma once

#include <QString>

// The application's version, fixed when the program is built.
namespace AppVersion {

constexpr int MajorVersion = HARROWIN_VERSION_MAJOR;
constexpr int MinorVersion = HARROWIN_VERSION_MINOR;
constexpr int BugVersion = HARROWIN_VERSION_PATCH;
// Development stage: 0 development, 1 alpha, 2 beta, 3 final.
constexpr int StageCode = 3;
constexpr int NonReleaseVersion = 0;

inline QString ShortVersion()
{
    return QStringLiteral("%1.%2.%3").arg(MajorVersion).arg(MinorVersion).arg(BugVersion);
}

inline QString LongVersion()
{
    return QStringLiteral("Harrowin ") + ShortVersion();
}

} // namespace AppVersion
