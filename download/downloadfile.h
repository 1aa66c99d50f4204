#pragma once

#include <memory>

#include <QString>

class QFile;

// The file a worker downloads one link into: its name, derived from the link, and its
// creation in the download folder. A derived name always names a new file directly inside
// the folder, never the folder itself, its parent or anything that existed before.
class DownloadFile final
{
public:
    // The longest file name the file systems of the download folder take, less the room
    // that a clash number ("-99.") needs.
    static constexpr qsizetype MaxNameBytes = 255 - 4;

    // The text after the link's last "/" (the whole link when it has none), as the
    // Activity window shows it.
    static QString LinkName(const QString &link);
    // The file name for a link name: "%20" becomes a blank and ":" a "-" (nothing else is
    // decoded); control characters become "-"; "", "." and ".." become "unnamed"; a name too
    // long for the file system is shortened, keeping a short extension.
    static QString LocalName(const QString &linkName);
    // Creates the named file in the folder, open for writing. When the name is taken, the
    // first free of "a.-1.jpg" to "a.-99.jpg" (for "a.jpg"; "-1.photo" for "photo"). Each
    // is created exclusively, so an existing file or link is never opened. Null when all
    // are taken or the file cannot be created.
    static std::unique_ptr<QFile> Create(const QString &folder, const QString &localName);
};
