#pragma once

#include <chrono>
#include <set>
#include <thread>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <unistd.h>

#include "pictures/picturejudge.h"
#include "platform/downloadmachinery.h"

// The decoder processes of this test program, as the operating system shows them.
namespace decoderchildren {

inline QByteArray procFile(pid_t pid, const char *name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The children of this process that run harrowin-decoder and have not ended.
inline std::set<pid_t> Running()
{
    std::set<pid_t> found;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &entry : entries) {
        bool numeric = false;
        const pid_t pid = entry.toInt(&numeric);
        if (!numeric)
            continue;
        const QByteArray stat = procFile(pid, "stat");
        const qsizetype close = stat.lastIndexOf(')');
        if (close < 0
            || stat.mid(stat.indexOf('(') + 1, close - stat.indexOf('(') - 1) != "harrowin-decode")
            continue;
        const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
        if (fields.size() > 1 && fields.at(0) != "Z" && fields.at(1).toInt() == ::getpid())
            found.insert(pid);
    }
    return found;
}

// The processor time the process has used.
inline std::chrono::milliseconds Work(pid_t pid)
{
    const QByteArray stat = procFile(pid, "stat");
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return {};
    return std::chrono::milliseconds(
        (fields.at(11).toLongLong() + fields.at(12).toLongLong()) * 1000 / ::sysconf(_SC_CLK_TCK));
}

// The most memory the process has had resident, in megabytes.
inline qint64 PeakMegabytes(pid_t pid)
{
    const QRegularExpression line(QStringLiteral("VmHWM:\\s*(\\d+) kB"));
    return line.match(QString::fromLatin1(procFile(pid, "status"))).captured(1).toLongLong() / 1024;
}

// A download machinery and a picture judge of the test's own, installed in place of the test
// program's for as long as it lives: the decoder processes it makes serve this test alone.
class OwnJudge final
{
public:
    // Its decoders that run now.
    std::set<pid_t> Decoders() const
    {
        std::set<pid_t> made;
        for (const pid_t pid : Running())
            if (!myOthers.contains(pid))
                made.insert(pid);
        return made;
    }

    // Waits until one of its decoders has worked for a while, which here only one that
    // loops does; -1 when none did within a minute.
    pid_t Looping() const
    {
        using namespace std::chrono_literals;
        const auto until = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < until) {
            for (const pid_t pid : Decoders())
                if (Work(pid) >= 200ms)
                    return pid;
            std::this_thread::sleep_for(10ms);
        }
        return -1;
    }

    DownloadMachinery machinery;
    PictureJudge judge { machinery };

private:
    const std::set<pid_t> myOthers = Running();
};

} // namespace decoderchildren
