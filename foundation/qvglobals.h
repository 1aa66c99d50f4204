#pragma once

#include <QImage>

class QVAppPreferences;

// Holds the program's one preferences store, made at start-up, and draws the logo.
namespace QVGlobals {

// Makes the preferences store (reading, and where needed writing, its file), replacing an
// earlier one.
void Init();
// The store; nil until Init has run.
QVAppPreferences *GetPreferences();
// A new 100 by 100 picture of the application icon, transparent where its mask is white.
QImage GetAppLogo();

} // namespace QVGlobals
