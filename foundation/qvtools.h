#pragma once

#include <cstdint>

#include <QString>

class RuntimeException;

// Shared helper functions of the program. The window-position pair is in
// qvwindowposition.h, with the widgets.
namespace QVTools {

// s without its last n characters; n of 0 or less gives s, n at or above its length "".
QString LeftBut(const QString &s, std::int32_t n);
// s without its first n characters, by the same rules.
QString RightBut(const QString &s, std::int32_t n);

// Writes "Tambrel - " + message to the system log, then checks the condition with the
// standard request to report the error.
void Assert(bool condition, const QString &message);
// When the condition is false: a message box with the message, two line ends and extra,
// then the kit's crash call.
void Assert(bool condition, const QString &message, const QString &extra);

// Tells the user which kind of exception reached which place, and reports whether it was
// handled (always, unless no exception is given).
bool HandleException(const RuntimeException *exception, const QString &place);

} // namespace QVTools
