#include "platform/buildfilelock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/database.h"
#include "platform/filelock.h"
#include "platform/regularfile.h"

namespace {

// More than enough for the starts that can run at once.
constexpr int mostNames = 100;

QString buildBase(const QString &path)
{
    return path + QStringLiteral(".creating");
}

void removeCompanions(const QString &name)
{
    for (const QString &companion : Database::CompanionFiles(name))
        QFile::remove(companion);
}

// The file of a build that is no longer running, whose lock is free: its journal goes first,
// so that no start takes the journal for one of a new file of the same name.
void removeIfLeftOver(const QString &name)
{
    const FileLock lock(name, FileLock::Opening::Existing);
    if (lock.Result() != FileLock::Outcome::Held)
        return;
    removeCompanions(name);
    QFile::remove(name);
}

} // namespace

BuildFileLock::BuildFileLock(const QString &path)
{
    RemoveLeftovers(path);
    for (int number = 1; number <= mostNames; ++number) {
        const QString name = RegularFile::NumberedName(buildBase(path), number);
        switch (reserve(name)) {
        case Outcome::Reserved:
            myFileName = name;
            return;
        case Outcome::Failed:
            return;
        case Outcome::Taken:
            break;
        }
    }
    myError = QStringLiteral("no free name to build the new database under");
}

BuildFileLock::~BuildFileLock() = default;

void BuildFileLock::RemoveLeftovers(const QString &path)
{
    const QFileInfo file(path);
    const QRegularExpression leftover(QStringLiteral("^%1(-\\d+)?$").arg(
        QRegularExpression::escape(QFileInfo(buildBase(path)).fileName())));
    const QStringList names = file.dir().entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (leftover.match(name).hasMatch())
            removeIfLeftOver(file.dir().absoluteFilePath(name));
    }
}

// A journal left under the name without its file belongs to no build now that the name is
// this one's, and the engine would take it for the new file's.
BuildFileLock::Outcome BuildFileLock::reserve(const QString &name)
{
    auto lock = std::make_unique<FileLock>(name, FileLock::Opening::New);
    switch (lock->Result()) {
    case FileLock::Outcome::Held:
        removeCompanions(name);
        myLock = std::move(lock);
        return Outcome::Reserved;
    case FileLock::Outcome::Taken:
        return Outcome::Taken;
    case FileLock::Outcome::Failed:
        break;
    }
    myError = lock->ErrorString();
    return Outcome::Failed;
}
