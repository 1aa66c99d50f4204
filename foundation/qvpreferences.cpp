#include "foundation/qvpreferences.h"

#include <limits>

#include <QDir>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>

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
    if (unread && standing != myKeptStamp && !keep(standing))
        return false;
    if (!QDir().mkpath(folder()) || !XMLDictionary::SaveXML(myProperties, FolderItem(path()), true))
        return false;
    myStamp = RegularFile::StampOf(path());
    return true;
}

// Under the first free name of "<file>.bad", "<file>.bad-2" and so on: every file that could
// not be read is kept, none over another. The copy is made whole under a name of its own
// first, so that no name ever shows half a copy.
bool QVPreferences::keep(const RegularFile::Stamp &standing)
{
    // RemoveUnfinishedSaves knows this name.
    QTemporaryFile copy(path() + QStringLiteral(".keeping-XXXXXX"));
    if (!copy.open())
        return false;
    copy.close();
    if (!RegularFile::Copy(path(), copy.fileName()))
        return false;
    const QString kept = path() + QStringLiteral(".bad");
    QString error;
    for (int number = 1; number < std::numeric_limits<int>::max(); ++number) {
        switch (RegularFile::MoveToFreeName(
            copy.fileName(), RegularFile::NumberedName(kept, number), error)) {
        case RegularFile::MoveOutcome::Moved:
            myKeptStamp = standing;
            return true;
        case RegularFile::MoveOutcome::Failed:
            return false;
        case RegularFile::MoveOutcome::NameTaken:
            break;
        }
    }
    return false;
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

QString QVPreferences::PathOf(const QString &fileName)
{
    return folder() + QLatin1Char('/') + fileName;
}

QString QVPreferences::path() const
{
    return PathOf(myFileName);
}

// The names that QSaveFile and QTemporaryFile give their files: the template's name with six
// letters or digits in place of its "XXXXXX". A kept copy is itself written through QSaveFile.
void QVPreferences::RemoveUnfinishedSaves(const QString &fileName)
{
    const QString name = QRegularExpression::escape(fileName);
    const QString random = QStringLiteral("[A-Za-z0-9]{6}");
    const QRegularExpression unfinished(
        QStringLiteral("^%1\\.(%2|keeping-%2(\\.%2)?)$").arg(name, random));
    QDir configuration(folder());
    const QStringList names = configuration.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &file : names) {
        if (unfinished.match(file).hasMatch())
            configuration.remove(file);
    }
}
