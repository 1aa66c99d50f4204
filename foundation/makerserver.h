#pragma once

#include <QString>
#include <QUrl>

// The maker's server, which the update check, feedback and bug reports talk to and which
// the download workers name as their information address. HARROWIN_SERVER replaces the
// built-in address (tests and the benchmark point it at 127.0.0.1).
class MakerServer final
{
public:
    // The server's base address without a trailing slash, e.g. "http://www.quorvel.example".
    // An override that is not an http or https address with a host is ignored.
    static QUrl Address();
    // The link of a path on the server; the path begins with "/".
    static QUrl Link(const QString &path);
};
