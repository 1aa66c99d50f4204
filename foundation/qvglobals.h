#pragma once

#include <QImage>

class QVAppPreferences;

// Holds the program's one preferences store, made at start-up, and draws the logo.
namespace QVGlobals {

// Makes the preferences store (reading, and where needed writing, its file), replacing an
// earlier one. The program holds its file's lock from then on (see LockProgramFile), and
// removes what its own saves that were cut short left. When another program holds the file,
// that is told, the program is asked to quit, nothing is read or written, and this answers
// false; the store is then nil.
bool Init();
// The store; nil until Init has run.
QVAppPreferences *GetPreferences();
// A new 100 by 100 picture of the application icon, transparent where its mask is white.
QImage GetAppLogo();

} // namespace QVGlobals
