#pragma once

#include <QtGlobal>

// The download's built-in values. Each has its default and can be replaced through the
// environment, which is how tests and the benchmark set them.
class DownloadSettings final
{
public:
    static constexpr qint64 DefaultMaxFileBytes = qint64 { 2 } * 1024 * 1024 * 1024;

    // The most a downloaded file may hold: HARROWIN_MAX_DOWNLOAD_BYTES, a whole number of
    // bytes above 0, or 2 GB. A value that is no such number is not used; the default
    // stands, and the log says so.
    static qint64 MaxFileBytes();
};
