#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/filelock.h"
#include "platform/profilelock.h"
#include "tests/support/qtprinters.h"

namespace {

// Another program that takes the lock file's lock, holds it until told to end, and ends.
class OtherProgram
{
public:
    explicit OtherProgram(const QString &lockFile)
    {
        const QByteArray name = QFile::encodeName(lockFile);
        EXPECT_EQ(::pipe(myLocked), 0);
        EXPECT_EQ(::pipe(myEnd), 0);
        myPid = ::fork();
        if (myPid == 0) {
            // Only calls that are safe after fork, then out without the parent's cleanup. The
            // end of the pipe that tells it to end is the parent's alone.
            ::close(myEnd[1]);
            const int descriptor = ::open(name.constData(), O_RDONLY | O_CREAT, 0644);
            const char held = descriptor >= 0 && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0;
            (void)!::write(myLocked[1], &held, 1);
            char end;
            (void)!::read(myEnd[0], &end, 1);
            ::_exit(0);
        }
        ::close(myLocked[1]);
        ::close(myEnd[0]);
        char held = 0;
        EXPECT_EQ(::read(myLocked[0], &held, 1), 1);
        EXPECT_TRUE(held) << "the other program could not take the lock";
    }

    ~OtherProgram() { end(); }

    void end()
    {
        if (myPid <= 0)
            return;
        ::close(myEnd[1]);
        int status = 0;
        EXPECT_EQ(::waitpid(myPid, &status, 0), myPid);
        myPid = -1;
        ::close(myLocked[0]);
    }

private:
    pid_t myPid = -1;
    int myLocked[2] = { -1, -1 };
    int myEnd[2] = { -1, -1 };
};

} // namespace

// One program at a time holds the lock of a file; every part of that program shares it, and
// it goes when the last part lets it go or the program ends, however it ends.
TEST(ProfileLock, OneProgramAtATimeHoldsAFileAndItsPartsShareIt)
{
    QTemporaryDir folder;
    const QString file = folder.filePath("Links.db");
    EXPECT_EQ(ProfileLock::LockFileName(file), file + ".lock");
    {
        OtherProgram other(ProfileLock::LockFileName(file));
        const ProfileLock::Taken taken = ProfileLock::Take(file);
        EXPECT_EQ(taken.outcome, ProfileLock::Outcome::HeldElsewhere);
        EXPECT_FALSE(taken.lock);
    }

    ProfileLock::Taken first = ProfileLock::Take(file);
    ASSERT_EQ(first.outcome, ProfileLock::Outcome::Held);
    ProfileLock::Taken second = ProfileLock::Take(folder.path() + "/./Links.db");
    EXPECT_EQ(second.outcome, ProfileLock::Outcome::Held);
    EXPECT_EQ(second.lock, first.lock);
    // To the lock, another open file of the lock file is another program.
    const auto heldHere = [&file] {
        return FileLock(file + ".lock", FileLock::Opening::Existing).Result()
            == FileLock::Outcome::Taken;
    };
    EXPECT_TRUE(heldHere());
    first.lock.reset();
    EXPECT_TRUE(heldHere());
    second.lock.reset();
    EXPECT_FALSE(heldHere());
    EXPECT_TRUE(QFile::exists(file + ".lock"));
}

TEST(ProfileLock, ALockThatCannotBeHadAtAllIsUnavailable)
{
    QTemporaryDir folder;
    const ProfileLock::Taken taken = ProfileLock::Take(folder.filePath("missing/Links.db"));
    EXPECT_EQ(taken.outcome, ProfileLock::Outcome::Unavailable);
    EXPECT_FALSE(taken.lock);
    EXPECT_FALSE(taken.error.isEmpty());
}

// The kinds of opening: an existing file only, a new one only, either.
TEST(FileLock, OpensAsAskedAndTellsAHeldLockFromAFailure)
{
    QTemporaryDir folder;
    const QString name = folder.filePath("file");
    EXPECT_EQ(FileLock(name, FileLock::Opening::Existing).Result(), FileLock::Outcome::Failed);
    {
        const FileLock made(name, FileLock::Opening::New);
        EXPECT_EQ(made.Result(), FileLock::Outcome::Held);
        EXPECT_EQ(FileLock(name, FileLock::Opening::New).Result(), FileLock::Outcome::Taken);
        EXPECT_EQ(FileLock(name, FileLock::Opening::Any).Result(), FileLock::Outcome::Taken);
    }
    EXPECT_EQ(FileLock(name, FileLock::Opening::Existing).Result(), FileLock::Outcome::Held);
    EXPECT_EQ(FileLock(name, FileLock::Opening::Any).Result(), FileLock::Outcome::Held);
}
