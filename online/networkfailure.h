#pragma once

#include <QString>

#include "platform/httpresult.h"

// A failed request told in the words a person knows: refused, reset, timed out, a name that
// was not found. The error's number means nothing to the person; it goes to the log, with
// the network library's own message, for whoever looks into the failure.
class NetworkFailure final
{
public:
    // One sentence. An answer past its bound is told by the request's own message, which
    // names the bound.
    static QString Words(HttpError error, const QString &message);
    // Whether the person's own connection may be at fault: the name of the server was not
    // found, or no connection could be made or none came in time.
    static bool MayBeOffline(HttpError error);
    // Writes "<what>: socket error <number>: <message>" to the log.
    static void Log(const QString &what, int number, const QString &message);
};
