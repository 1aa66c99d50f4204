#include "platform/buildfilelock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "platform/database.h"
#include "platform/regularfile.h"

namespace {

// More than enough for the starts that can run at once.
constexpr int mostNames = 100;

QString buildBase(const QString &path)
{
    return path + QStringLiteral(".creating");
}

// Whether the name still leads to the open file: another start may have removed it between
// the open and the lock.
bool stillNamed(int descriptor, const QString &name)
{
    struct stat opened
    {
    };
    struct stat named
    {
    };
    return ::fstat(descriptor, &opened) == 0
        && ::stat(QFile::encodeName(name).constData(), &named) == 0
        && opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

bool lockAtOnce(int descriptor)
{
    return ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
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
    const int descriptor
        = ::open(QFile::encodeName(name).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (descriptor < 0)
        return;
    if (lockAtOnce(descriptor) && stillNamed(descriptor, name)) {
        removeCompanions(name);
        QFile::remove(name);
    }
    ::close(descriptor);
}

} // namespace

BuildFileLock::BuildFileLock(const QString &path)
{
    removeLeftovers(path);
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

BuildFileLock::~BuildFileLock()
{
    if (myDescriptor >= 0)
        ::close(myDescriptor);
}

void BuildFileLock::removeLeftovers(const QString &path)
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
    const int descriptor = ::open(
        QFile::encodeName(name).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        if (errno == EEXIST)
            return Outcome::Taken;
        myError = qt_error_string(errno);
        return Outcome::Failed;
    }
    if (!lockAtOnce(descriptor) || !stillNamed(descriptor, name)) {
        ::close(descriptor);
        return Outcome::Taken;
    }
    removeCompanions(name);
    myDescriptor = descriptor;
    return Outcome::Reserved;
}
