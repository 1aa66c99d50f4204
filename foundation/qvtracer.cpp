#include "foundation/qvtracer.h"

namespace QVTracer {

QList<std::int32_t> &myTrace()
{
    static QList<std::int32_t> trace;
    return trace;
}

QString GetTrace()
{
    QString text;
    for (const std::int32_t step : std::as_const(myTrace()))
        text += QLatin1Char('/') + QString::number(step);
    return text;
}

} // namespace QVTracer
