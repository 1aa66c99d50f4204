#pragma once

#include <memory>

#include <QString>
#include <QtGlobal>

class FileLock;

// The lock by which one program at a time uses a file that it keeps for its user (a database,
// a preferences file), as desktop programs lock their profile: an exclusive lock on the file
// "<file>.lock" beside it, held until the last part of the program that took it lets it go,
// and by the kernel no longer than the program runs. Parts of one program that take the same
// file share its lock. The lock file stays when the lock goes; removing it could let two
// programs lock two files of one name.
class ProfileLock final
{
    Q_DISABLE_COPY_MOVE(ProfileLock)

public:
    enum class Outcome {
        Held,
        // Another program holds it.
        HeldElsewhere,
        // The lock file could not be made or locked (a folder that cannot be written, say);
        // the error says why.
        Unavailable,
    };

    struct Taken
    {
        std::shared_ptr<const ProfileLock> lock; // only when held
        Outcome outcome = Outcome::Unavailable;
        QString error;
    };

    static Taken Take(const QString &path);
    static QString LockFileName(const QString &path);

    ~ProfileLock();

private:
    explicit ProfileLock(std::unique_ptr<FileLock> lock);

    std::unique_ptr<FileLock> myLock;
};
