#pragma once

#include <functional>

#include <QString>

// Writes lines to the system log. The numbered levels of the program map onto syslog
// priorities: 1 (a crash report) is an error, everything else a notice. Tests replace
// the sink to read what was written.
namespace SystemLog {

using Sink = std::function<void(int level, const QString &line)>;

void Write(int level, const QString &line);
// Installs a sink in place of syslog and returns the previous one (empty: syslog).
Sink SetSink(Sink sink);

} // namespace SystemLog
