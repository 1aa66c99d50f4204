#pragma once

#include <QObject>

class QSocketNotifier;

// Turns SIGTERM and SIGINT (log-out, Ctrl+C in a terminal) into a Qt signal delivered by
// the event loop, so the program can quit through its normal path instead of dying
// inside a signal handler. One instance per process.
class QuitSignals final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QuitSignals)

public:
    explicit QuitSignals(QObject *parent = nullptr);
    ~QuitSignals() override;

Q_SIGNALS:
    void Received(int signalNumber);

private:
    void readSignal();

    QSocketNotifier *myNotifier = nullptr;
};
