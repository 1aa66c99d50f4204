#pragma once

#include <QString>

class QWidget;

// Keeps a window's screen position in the preferences under "winPrefix" + postfix, as the
// text "left,top" of the window's inside (below the title bar), which both save and restore
// use, so that a window comes back exactly where it was left. Both do nothing for a nil
// window or before the preferences exist.
namespace QVTools {

// Moves the window to the stored position, unless either coordinate is missing or 0; a
// position that would leave its title bar on no screen is moved onto the nearest screen.
void SetWindowPositionBasedOnPostfix(QWidget *window, const QString &postfix);
// Stores the window's position, writing the preferences file.
void SaveWindowPositionBasedOnPostfix(QWidget *window, const QString &postfix);

} // namespace QVTools
