#include "platform/profilelock.h"

#include <mutex>

#include <QFileInfo>
#include <QHash>

#include "platform/filelock.h"

namespace {

// The locks that this program holds, by lock file: a second lock of the same file by the same
// program would find the first one's in its way.
struct HeldLocks
{
    std::mutex guard;
    QHash<QString, std::weak_ptr<const ProfileLock>> byFile;
};

HeldLocks &heldLocks()
{
    static HeldLocks locks;
    return locks;
}

} // namespace

ProfileLock::ProfileLock(std::unique_ptr<FileLock> lock)
    : myLock(std::move(lock))
{ }

ProfileLock::~ProfileLock() = default;

QString ProfileLock::LockFileName(const QString &path)
{
    return QFileInfo(path).absoluteFilePath() + QStringLiteral(".lock");
}

ProfileLock::Taken ProfileLock::Take(const QString &path)
{
    const QString name = LockFileName(path);
    HeldLocks &locks = heldLocks();
    const std::lock_guard<std::mutex> guard(locks.guard);
    if (std::shared_ptr<const ProfileLock> held = locks.byFile.value(name).lock())
        return { std::move(held), Outcome::Held, {} };
    auto file = std::make_unique<FileLock>(name, FileLock::Opening::Any);
    switch (file->Result()) {
    case FileLock::Outcome::Held:
        break;
    case FileLock::Outcome::Taken:
        return { nullptr, Outcome::HeldElsewhere, {} };
    case FileLock::Outcome::Failed:
        return { nullptr, Outcome::Unavailable, file->ErrorString() };
    }
    std::shared_ptr<const ProfileLock> lock(new ProfileLock(std::move(file)));
    locks.byFile.insert(name, lock);
    return { std::move(lock), Outcome::Held, {} };
}
