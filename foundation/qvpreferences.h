#pragma once

#include <QString>

#include "platform/dictionary.h"

class FolderItem;

// Settings as key and value pairs, kept in a property-list file in the user's configuration
// folder. Reads answer from memory; every change reads the file again first (taking over
// what another program changed in it) and then writes the whole dictionary back, so nothing
// waits for the program to quit.
class QVPreferences
{
    Q_DISABLE_COPY_MOVE(QVPreferences)

public:
    // Loads the named file; when that fails, writes what it holds (so that a missing or
    // unreadable file is replaced) and loads it again.
    explicit QVPreferences(const QString &fileName = QStringLiteral("--"));
    virtual ~QVPreferences();

    // The value in memory, or the string "-not found-" for an absent key.
    Value GetProperty(const QString &key) const;
    // Reloads, sets the key and saves. A failed save leaves the value in memory only; the
    // next change tries again.
    void SetProperty(const QString &key, const Value &value);
    // Merges the file into memory; false when it could not be read.
    bool Load();
    // Writes the whole dictionary; false, with the old file whole, when it could not.
    bool Save();
    bool HasProperty(const QString &key);
    // Sets and saves the key only when it is absent.
    void SetDefaultProperty(const QString &key, const Value &value);
    QString GetPreferencesFileName() const { return myFileName; }

private:
    // The user's configuration folder, made when a save needs it.
    static QString folder();
    FolderItem file() const;

    const QString myFileName;
    Dictionary myProperties;
};
