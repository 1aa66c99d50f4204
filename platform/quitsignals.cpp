#include "platform/quitsignals.h"

#include <atomic>
#include <csignal>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QSocketNotifier>

namespace {

constexpr int caughtSignals[] = { SIGTERM, SIGINT, SIGHUP };

// The handlers write into the first end, the event loop reads the second.
int signalPipe[2] = { -1, -1 };
std::atomic<int> received = 0;

void install(int signalNumber, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signalNumber, &action, nullptr);
}

extern "C" void forwardSignal(int signalNumber)
{
    // Nothing else is safe in a signal handler. Every caught signal ends the program, so one
    // is told; a second ends the process with the signal's own action once this returns.
    if (received.fetch_add(1) > 0) {
        ::signal(signalNumber, SIG_DFL);
        ::raise(signalNumber);
        return;
    }
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    [[maybe_unused]] const auto written = ::write(signalPipe[0], &byte, 1);
}

bool ignoredAtStart(int signalNumber)
{
    struct sigaction current = {};
    return ::sigaction(signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
}

} // namespace

void QuitSignals::Catch()
{
    if (signalPipe[0] >= 0)
        return;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, signalPipe) != 0)
        return;
    for (const int signalNumber : caughtSignals) {
        if (!ignoredAtStart(signalNumber))
            install(signalNumber, forwardSignal);
    }
}

QuitSignals::QuitSignals(QObject *parent)
    : QObject(parent)
{
    Catch();
    if (signalPipe[1] < 0)
        return;
    // A signal already caught waits in the pipe, so the notifier fires on the first turn.
    myNotifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(myNotifier, &QSocketNotifier::activated, this, &QuitSignals::readSignal);
}

QuitSignals::~QuitSignals() = default;

void QuitSignals::readSignal()
{
    unsigned char byte = 0;
    if (::read(signalPipe[1], &byte, 1) == 1)
        Q_EMIT Received(byte);
}
