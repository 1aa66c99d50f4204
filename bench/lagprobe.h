#pragma once

#include <QElapsedTimer>
#include <QTimer>

// Measures how long the event loop did not answer: a steady timer ticks every few
// milliseconds, and the latest that a tick came is the longest wait.
class LagProbe final
{
public:
    static constexpr int PeriodMilliseconds = 5;

    LagProbe();

    void Start();
    qint64 LongestWaitMilliseconds() const { return myLongest; }

private:
    QTimer myTimer;
    QElapsedTimer mySinceTick;
    qint64 myLongest = 0;
};
