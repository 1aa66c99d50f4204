#include "platform/filelock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>

namespace {

int openFlags(FileLock::Opening opening)
{
    switch (opening) {
    case FileLock::Opening::Existing:
        return O_RDONLY | O_CLOEXEC | O_NOFOLLOW;
    case FileLock::Opening::New:
        return O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC;
    case FileLock::Opening::Any:
        // Read-only is enough to lock, also a lock file that another user made.
        return O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW;
    }
    return O_RDONLY;
}

// Whether the name still leads to the open file: another program may have removed it between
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
        && ::stat(QFile::encodeName(name).constData(), &named) == 0 && opened.st_dev == named.st_dev
        && opened.st_ino == named.st_ino;
}

} // namespace

FileLock::FileLock(const QString &name, Opening opening)
{
    myDescriptor = ::open(QFile::encodeName(name).constData(), openFlags(opening), 0644);
    if (myDescriptor < 0) {
        myOutcome = opening == Opening::New && errno == EEXIST ? Outcome::Taken : Outcome::Failed;
        myError = qt_error_string(errno);
        return;
    }
    take(name);
}

FileLock::~FileLock()
{
    if (myDescriptor >= 0)
        ::close(myDescriptor);
}

void FileLock::take(const QString &name)
{
    if (::flock(myDescriptor, LOCK_EX | LOCK_NB) == 0) {
        myOutcome = stillNamed(myDescriptor, name) ? Outcome::Held : Outcome::Taken;
    } else {
        myOutcome = errno == EWOULDBLOCK ? Outcome::Taken : Outcome::Failed;
        myError = qt_error_string(errno);
    }
    if (myOutcome == Outcome::Held)
        return;
    ::close(myDescriptor);
    myDescriptor = -1;
}
