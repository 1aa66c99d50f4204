#pragma once

#include "foundation/qvpreferences.h"

// The program's preferences: its file, and the four settings every start makes sure of.
class QVAppPreferences final : public QVPreferences
{
public:
    // Loads the file, then adds each of the four defaults that it lacks.
    QVAppPreferences();

    // Sets the four settings back to their defaults, in memory and in the file.
    void ResetDefaults();
};
