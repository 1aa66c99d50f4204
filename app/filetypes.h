#pragma once

#include <QString>
#include <QStringList>

// A document type the program names when it creates a file. Type and creator codes are
// four-character Mac OS codes; Linux files carry neither, so they are only recorded.
struct FileType
{
    QString Name;
    QStringList Extensions;
    QString MacType;
    QString MacCreator;
};

// The document types, declared once at start-up.
namespace FileTypes {

void Declare();
// The declared type of that name, or nil.
const FileType *Find(const QString &name);
// Gives a file the type's codes where the platform keeps them; Linux has no place for
// them, so this changes nothing on disk.
void ApplyTo(const QString &filePath, const QString &typeName);

extern const FileType *pText;
extern const FileType *pApplicationHrbase;
extern const FileType *pSpecialAny;

} // namespace FileTypes
