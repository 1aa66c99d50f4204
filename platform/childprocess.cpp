#include "platform/childprocess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <vector>

#include <QFile>

#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

// How often a wait looks whether it is to give up.
constexpr int stopCheckMs = 20;

// Sets the soft limit, which the child's own hard limit bounds: a hard limit once lowered
// could not be raised again for the next job.
bool setSoftLimit(pid_t pid, __rlimit_resource resource, rlim_t value)
{
    rlimit limit {};
    if (::prlimit(pid, resource, nullptr, &limit) != 0)
        return false;
    limit.rlim_cur = std::min(value, limit.rlim_max);
    return ::prlimit(pid, resource, &limit, nullptr) == 0;
}

QByteArray procFile(pid_t pid, const char *name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(name)));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Moves the bytes whole, as many at a time as the socket takes or gives, waiting for it
// whenever it has no room or nothing to give.
template <typename Byte, typename Part, typename Await>
bool whole(Byte *bytes, qint64 size, Part part, Await await)
{
    while (size > 0) {
        const ssize_t moved = part(bytes, size_t(size));
        if (moved > 0) {
            bytes += moved;
            size -= moved;
        } else if (moved < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!await())
                return false;
        } else {
            return false;
        }
    }
    return true;
}

pid_t spawn(const QByteArray &program, std::vector<char *> &argv, int socket)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, socket, STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, socket, STDOUT_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t chosen;
    sigemptyset(&chosen);
    posix_spawnattr_setsigmask(&attributes, &chosen);
    sigfillset(&chosen);
    posix_spawnattr_setsigdefault(&attributes, &chosen);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    pid_t pid = -1;
    const int failed
        = posix_spawn(&pid, program.constData(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

} // namespace

std::unique_ptr<ChildProcess> ChildProcess::Start(
    const QString &program, const QStringList &arguments)
{
    int sockets[2] = { -1, -1 };
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
        return nullptr;
    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> encoded { path };
    for (const QString &argument : arguments)
        encoded.push_back(argument.toLocal8Bit());
    std::vector<char *> argv;
    for (QByteArray &each : encoded)
        argv.push_back(each.data());
    argv.push_back(nullptr);
    const pid_t pid = spawn(path, argv, sockets[1]);
    ::close(sockets[1]);
    if (pid < 0) {
        ::close(sockets[0]);
        return nullptr;
    }
    return std::unique_ptr<ChildProcess>(new ChildProcess(pid, sockets[0]));
}

ChildProcess::ChildProcess(pid_t pid, int socket)
    : myPid(pid)
    , mySocket(socket)
{ }

ChildProcess::~ChildProcess()
{
    Kill();
    reap(0);
    ::close(mySocket);
}

bool ChildProcess::Send(const void *data, qint64 size, const Stop &stop)
{
    return whole(
        static_cast<const char *>(data), size,
        [this](const char *bytes, size_t most) {
            return ::send(mySocket, bytes, most, MSG_NOSIGNAL | MSG_DONTWAIT);
        },
        [&] { return await(POLLOUT, stop); });
}

bool ChildProcess::Receive(void *data, qint64 size, const Stop &stop)
{
    return whole(
        static_cast<char *>(data), size,
        [this](char *bytes, size_t most) { return ::recv(mySocket, bytes, most, MSG_DONTWAIT); },
        [&] { return await(POLLIN, stop); });
}

bool ChildProcess::await(short events, const Stop &stop) const
{
    pollfd watched { mySocket, events, 0 };
    for (;;) {
        if (stop && stop())
            return false;
        // Ready, or hung up: the read or write that follows tells which.
        const int ready = ::poll(&watched, 1, stopCheckMs);
        if (ready > 0)
            return true;
        if (ready < 0 && errno != EINTR)
            return false;
    }
}

qint64 ChildProcess::DataBytes() const
{
    const QByteArray status = procFile(myPid, "status");
    const qsizetype field = status.indexOf("\nVmData:");
    if (field < 0)
        return -1;
    const qsizetype end = status.indexOf('\n', field + 1);
    bool numeric = false;
    const qint64 kilobytes = status.mid(field + 8, end - field - 8)
                                 .trimmed()
                                 .chopped(3) // " kB"
                                 .trimmed()
                                 .toLongLong(&numeric);
    return numeric ? kilobytes * 1024 : -1;
}

std::chrono::milliseconds ChildProcess::ProcessorTime() const
{
    const QByteArray stat = procFile(myPid, "stat");
    // The program's name, in brackets, may hold blanks: the fields are counted after it,
    // from the state (the third field); user and system time are the 14th and 15th.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return {};
    const qint64 ticks = fields.at(11).toLongLong() + fields.at(12).toLongLong();
    return std::chrono::milliseconds(ticks * 1000 / ::sysconf(_SC_CLK_TCK));
}

bool ChildProcess::LimitData(qint64 bytes)
{
    return setSoftLimit(myPid, RLIMIT_DATA, rlim_t(std::max<qint64>(bytes, 0)));
}

bool ChildProcess::LimitProcessorTime(std::chrono::seconds total)
{
    return setSoftLimit(myPid, RLIMIT_CPU, rlim_t(std::max<qint64>(total.count(), 1)));
}

void ChildProcess::Kill()
{
    const std::lock_guard lock(myLock);
    if (!myReaped)
        ::kill(myPid, SIGKILL);
}

bool ChildProcess::reap(int options)
{
    const std::lock_guard lock(myLock);
    if (myReaped)
        return true;
    int status = 0;
    const pid_t got = ::waitpid(myPid, &status, options);
    if (got == myPid) {
        myReaped = true;
        myStatus = status;
    } else if (got < 0 && errno == ECHILD) {
        myReaped = true;
    }
    return myReaped;
}

int ChildProcess::End()
{
    Kill();
    reap(0);
    const std::lock_guard lock(myLock);
    return WIFSIGNALED(myStatus) ? WTERMSIG(myStatus) : 0;
}
