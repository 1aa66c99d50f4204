#pragma once

#include <cstdint>

#include <QList>
#include <QString>

// The trace that the error window shows and sends: a list of step numbers for the whole run.
// Nothing in the program records steps yet, so the trace is empty.
namespace QVTracer {

// The trace of this run, empty at start.
QList<std::int32_t> &myTrace();

// "/" and the decimal number of each step, in order: the steps 3, 7 and 12 give "/3/7/12".
QString GetTrace();

} // namespace QVTracer
