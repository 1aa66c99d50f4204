#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM, SIGINT and SIGHUP (log-out, Ctrl+C, a closed terminal) into a Qt signal
// delivered by the event loop, so the program can quit through its normal path instead of
// dying inside a signal handler. One instance at a time.
class QuitSignals final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuitSignals)

public:
    // Catches the three from now until the process ends, each unless it was ignored when
    // the program started (as nohup leaves SIGHUP); the first thing main does, so that a
    // signal during start-up waits for the event loop instead of killing the program. A
    // signal caught once the program is ending changes nothing, and a second one ends the
    // process at once, as the signal would have. Called again, it does nothing.
    static void Catch();

    // Catches the signals unless Catch has; what was caught before it was made, it delivers
    // on the first turn of the event loop.
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

Q_SIGNALS:
    void Received(int signalNumber);

private:
    void readSignal();

    QSocketNotifier *myNotifier = nullptr;
};
