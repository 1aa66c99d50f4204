#pragma once

#include <memory>

#include <QString>
#include <QtGlobal>

class FileLock;

// The name beside a database file under which a new one is built ("<file>.creating",
// numbered when taken), reserved for as long as this object lives by a lock on the file of
// that name. The lock tells a build under way from the leftover of a build that is no
// longer running (a start that was killed, a power cut): each reservation first removes
// such leftovers with the engine's files that go with them, so that they never pile up and
// no number of them keeps a name from being found.
class BuildFileLock final
{
    Q_DISABLE_COPY_MOVE(BuildFileLock)

public:
    // Reserves a name beside path and makes an empty file under it.
    explicit BuildFileLock(const QString &path);
    // Gives the name up. A file still under it is a leftover for the next reservation.
    ~BuildFileLock();

    // Empty when no name could be reserved; ErrorString then says why.
    const QString &FileName() const { return myFileName; }
    const QString &ErrorString() const { return myError; }

    // Removes the files beside path of builds that are no longer running, with the engine's
    // files that go with them; those of a build under way stay.
    static void RemoveLeftovers(const QString &path);

private:
    enum class Outcome { Reserved, Taken, Failed };

    Outcome reserve(const QString &name);

    std::unique_ptr<FileLock> myLock;
    QString myFileName;
    QString myError;
};
