#pragma once

#include <cstdint>

#include "foundation/qvpreferences.h"

// The program's preferences: its file, and its settings, each read and written through its
// own accessor so that its key, its kind and its default are declared in one place. Values
// of another kind in the file (a number stored as text, say) read as that kind.
class QVAppPreferences final : public QVPreferences
{
public:
    static constexpr std::int32_t DefaultNumberOfWorkers = 20;

    // Loads the file, then adds each of the four defaults that it lacks.
    QVAppPreferences();

    // The name of the program's preferences file.
    static QString FileName();

    // Sets the four settings back to their defaults, in memory and in the file.
    void ResetDefaults();

    // Whether the update check runs at start; false by default.
    bool EnableUpdateCheck() const;
    void SetEnableUpdateCheck(bool check);
    // The download folder's saved reference as Base64 text; empty by default (none).
    QString LocalDownloadFolder() const;
    void SetLocalDownloadFolder(const QString &saveInfo);
    // The number of download workers of each new main window; DefaultNumberOfWorkers by
    // default. The file may hold it as an integer, a double (as the preferences window
    // stores a row) or a text: each reads as the whole number it holds.
    std::int32_t NumberOfWorkers() const;
    void SetNumberOfWorkers(std::int32_t workers);
    void SetNumberOfWorkers(double workers);
    // Whether the thumbnail strip scrolls twice as fast; false by default.
    bool FastScrollThumbnail() const;
    void SetFastScrollThumbnail(bool fast);
    // A window's position as "left,top", kept under "winPrefix" and the window's postfix;
    // empty while none is saved.
    QString WindowPosition(const QString &postfix) const;
    void SetWindowPosition(const QString &postfix, const QString &position);
};
