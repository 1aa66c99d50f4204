#pragma once

#include <QString>
#include <QtGlobal>

// An exclusive lock on a file (flock), taken at once or not at all and held while this object
// lives. The kernel lets it go when its process ends, however it ends, so a free lock tells a
// file whose holder is gone from one that a live program holds.
class FileLock final
{
    Q_DISABLE_COPY_MOVE(FileLock)

public:
    enum class Opening {
        Existing, // the file must be there; it is never made
        New, // the file is made, and must not be there yet
        Any, // the file is made when it is not there
    };
    enum class Outcome {
        Held,
        // Another open file holds the lock, the name went to another file meanwhile, or, for
        // Opening::New, a file has the name already.
        Taken,
        // The file could not be opened or locked; ErrorString says why.
        Failed,
    };

    FileLock(const QString &name, Opening opening);
    ~FileLock();

    Outcome Result() const { return myOutcome; }
    const QString &ErrorString() const { return myError; }

private:
    void take(const QString &name);

    int myDescriptor = -1;
    Outcome myOutcome = Outcome::Failed;
    QString myError;
};
