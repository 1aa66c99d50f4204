#include "foundation/qvpreferences.h"

#include <QDir>
#include <QStandardPaths>

#include "foundation/xmldictionary.h"
#include "platform/folderitem.h"

QVPreferences::QVPreferences(const QString &fileName)
    : myFileName(fileName)
{
    if (!Load() && Save())
        Load();
}

QVPreferences::~QVPreferences() = default;

Value QVPreferences::GetProperty(const QString &key) const
{
    return myProperties.Lookup(key, QStringLiteral("-not found-"));
}

void QVPreferences::SetProperty(const QString &key, const Value &value)
{
    Load();
    myProperties.SetValue(key, value);
    Save();
}

bool QVPreferences::Load()
{
    if (myStamp && RegularFile::StampOf(path()) == *myStamp)
        return true;
    myStamp.reset();
    const RegularFile::Contents file = RegularFile::Read(path(), XMLDictionary::MaximumFileBytes);
    if (file.outcome != RegularFile::Contents::Outcome::Read
        || !XMLDictionary::LoadXML(myProperties, file.bytes))
        return false;
    myStamp = file.stamp;
    return true;
}

bool QVPreferences::Save()
{
    // A regular file that the store has not read (it could not be read, or it took the
    // place of the one read since) is what someone may still want: it is kept beside first.
    const RegularFile::Stamp standing = RegularFile::StampOf(path());
    const bool unread
        = standing.kind == RegularFile::Stamp::Kind::Regular && (!myStamp || standing != *myStamp);
    if (unread && !RegularFile::Copy(path(), path() + QStringLiteral(".bad")))
        return false;
    if (!QDir().mkpath(folder()) || !XMLDictionary::SaveXML(myProperties, FolderItem(path()), true))
        return false;
    myStamp = RegularFile::StampOf(path());
    return true;
}

bool QVPreferences::HasProperty(const QString &key)
{
    Load();
    return myProperties.HasKey(key);
}

void QVPreferences::SetDefaultProperty(const QString &key, const Value &value)
{
    if (HasProperty(key))
        return;
    myProperties.SetValue(key, value);
    Save();
}

QString QVPreferences::folder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString QVPreferences::path() const
{
    return folder() + QLatin1Char('/') + myFileName;
}
