#pragma once

#include <optional>

#include <QByteArray>

class Dictionary;
class FolderItem;

// Keeps a Dictionary of values as an XML document, in one of two modes: the XML property
// list 1.0 (plist mode, the preferences file) or the module's own xmldict 1.1, which also
// keeps nil, colours and file references. The codec is synchronous and runs on the caller's
// thread.
namespace XMLDictionary {

// A document file larger than this is refused unread: far beyond what the program writes.
constexpr qint64 MaximumFileBytes = 16 * 1024 * 1024;

// The complete UTF-8 document of the dictionary; nothing when a key or a text holds a
// character that XML 1.0 cannot carry, so that no document is made that would not read back.
std::optional<QByteArray> ExportXMLString(const Dictionary &dictionary, bool plistMode);
// Replaces the file with the document, atomically: on any failure (no folder, no permission,
// a full disk, a text XML cannot carry) the old file stays whole and the result is false. A
// pipe, a device or a folder where the file should be is never written through.
bool SaveXML(const Dictionary &dictionary, const FolderItem &file, bool plistMode);

// Adds the entries of a document to the dictionary, replacing the values of keys it names
// and keeping all others. False, with the dictionary unchanged, when the text is not
// well-formed XML, nests too deeply or has a root that the codec does not accept.
bool LoadXML(Dictionary &dictionary, const QByteArray &text);
// The same for the whole content of a file; false when it cannot be read, is no regular
// file or is larger than MaximumFileBytes.
bool LoadXML(Dictionary &dictionary, const FolderItem &file);

} // namespace XMLDictionary
