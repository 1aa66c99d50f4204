#pragma once

#include <optional>

#include <QString>

#include "platform/dictionary.h"
#include "platform/regularfile.h"

// Settings as key and value pairs, kept in a property-list file in the user's configuration
// folder. Reads answer from memory; every change first takes over what another program
// changed in the file since the store last read or wrote it, reading it only then, and then
// writes the whole dictionary back, so nothing waits for the program to quit.
//
// Only a regular file of at most XMLDictionary::MaximumFileBytes is read. A file that cannot
// be read is kept as "<name>.bad" (or "<name>.bad-2" and so on, when that is taken) before it
// is replaced; a pipe, a device or a folder where the file should be is neither read nor
// replaced, and the store works from memory.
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
    // Merges the file into memory; false when it could not be read. A file unchanged since
    // the store read or wrote it is not read again.
    bool Load();
    // Writes the whole dictionary; false, with the old file whole, when it could not.
    bool Save();
    bool HasProperty(const QString &key);
    // Whether the key is in memory; unlike HasProperty, it does not read the file.
    bool Contains(const QString &key) const { return myProperties.HasKey(key); }
    // Sets and saves the key only when it is absent.
    void SetDefaultProperty(const QString &key, const Value &value);
    QString GetPreferencesFileName() const { return myFileName; }

    // The file of that name in the user's configuration folder.
    static QString PathOf(const QString &fileName);
    // Removes what saves of the file that were cut short left beside it: the copy that a save
    // writes before it takes the file's place ("<file>.XXXXXX", six letters or digits), and the
    // copy of an unreadable file on its way to its kept name ("<file>.keeping-XXXXXX"). Only
    // the one program that uses the file may call it: another's save under way would go.
    static void RemoveUnfinishedSaves(const QString &fileName);

private:
    // The user's configuration folder, made when a save needs it.
    static QString folder();
    QString path() const;
    // Keeps a copy of the file that stands there, unread, beside it.
    bool keep(const RegularFile::Stamp &standing);

    const QString myFileName;
    Dictionary myProperties;
    // The file as it stood when the store last read or wrote it; nothing when the store has
    // not, or when what stands there now could not be read.
    std::optional<RegularFile::Stamp> myStamp;
    // The unread file kept last, so that a save that fails after keeping it (a full disk)
    // does not keep it again at every later change.
    std::optional<RegularFile::Stamp> myKeptStamp;
};
