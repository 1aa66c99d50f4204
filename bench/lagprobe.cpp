#include "bench/lagprobe.h"

#include <algorithm>

LagProbe::LagProbe()
{
    myTimer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&myTimer, &QTimer::timeout, [this] {
        myLongest = std::max(myLongest, mySinceTick.restart() - PeriodMilliseconds);
    });
}

void LagProbe::Start()
{
    mySinceTick.start();
    myTimer.start(PeriodMilliseconds);
}
