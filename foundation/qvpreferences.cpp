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
    return XMLDictionary::LoadXML(myProperties, file());
}

bool QVPreferences::Save()
{
    return QDir().mkpath(folder()) && XMLDictionary::SaveXML(myProperties, file(), true);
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

FolderItem QVPreferences::file() const
{
    return FolderItem(folder() + QLatin1Char('/') + myFileName);
}
