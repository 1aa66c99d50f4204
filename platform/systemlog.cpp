#include "platform/systemlog.h"

#include <syslog.h>

#include <QCoreApplication>

namespace SystemLog {
namespace {

Sink &currentSink()
{
    static Sink sink;
    return sink;
}

void writeToSyslog(int level, const QString &line)
{
    static const QByteArray ident = QCoreApplication::applicationName().toUtf8();
    static const bool opened = [] {
        openlog(ident.isEmpty() ? nullptr : ident.constData(), LOG_PID, LOG_USER);
        return true;
    }();
    Q_UNUSED(opened);
    syslog(level == 1 ? LOG_ERR : LOG_NOTICE, "%s", line.toUtf8().constData());
}

} // namespace

void Write(int level, const QString &line)
{
    if (currentSink())
        currentSink()(level, line);
    else
        writeToSyslog(level, line);
}

Sink SetSink(Sink sink)
{
    return std::exchange(currentSink(), std::move(sink));
}

} // namespace SystemLog
