#pragma once

#include <cstdint>

#include <Qt>

class QKeyEvent;
class QLineEdit;
class QObject;
class QWidget;

// The usual key commands that the menu bar does not carry: Ctrl+W closes the front window;
// in an edit field of the front window Ctrl with the arrow keys moves the caret to the start
// or end (with Shift: selects to there), Ctrl+A selects all, Ctrl+C, Ctrl+X and Ctrl+V copy,
// cut and paste. A window or field calls HandleStandardEvent from its key press handler and
// keeps the key from its normal course when it returns true.
namespace QVStandardEvent {

// Dispatches by the target's class: a window, then an edit field; anything else (list boxes
// included) gets no standard command.
bool HandleStandardEvent(QObject *target, const QKeyEvent &key);
// Closes the window on Ctrl+W when it is the front window.
bool HandleStandardWindowEvent(QWidget *window, const QKeyEvent &key);
// Carries out an edit-field command while the field's window is the front window.
bool HandleStandardEditFieldEvent(QLineEdit *field, const QKeyEvent &key);

// The command code of a key with the modifiers held, -1 for no command. It is decided from
// the key code, never from the event's text, which is a control character while Ctrl is held.
std::int32_t GetKeyCmd(int key, Qt::KeyboardModifiers modifiers);

QWidget *GetFrontWindowSkippingGlobalFloaters();

} // namespace QVStandardEvent
