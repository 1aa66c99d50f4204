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
    // Empty when HARROWIN_SERVER is set to anything but an http or https address with a
    // host: the setting is refused (SettingError tells why), and the built-in address never
    // stands in for it, so nothing goes to a server that the person did not name.
    static QUrl Address();
    // The link of a path on the server, the path beginning with "/"; empty when Address is.
    static QUrl Link(const QString &path);
    // Why HARROWIN_SERVER is refused; empty when it is unset or names a server.
    static QString SettingError();
};
