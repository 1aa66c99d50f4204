#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

// Reads and copies regular files only, whole and within a size bound. A pipe, a device or a
// folder that stands where a file is expected is never opened for reading nor written
// through, so it can neither block the program nor feed it without end.
namespace RegularFile {

// What stat says of the file a path leads to (through symbolic links): enough to tell a file
// that was changed or replaced from the one seen before.
struct Stamp
{
    enum class Kind { Missing, Regular, Other };

    Kind kind = Kind::Missing;
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = 0;
    qint64 modifiedNanoseconds = 0;
    qint64 changedNanoseconds = 0;

    bool operator==(const Stamp &) const = default;
};

struct Contents
{
    enum class Outcome { Read, Missing, NotRegular, TooLarge, Failed };

    Outcome outcome = Outcome::Missing;
    QByteArray bytes; // when read
    Stamp stamp; // of the file that was read, taken before its first byte
};

Stamp StampOf(const QString &path);
// The whole file, when it is a regular file of at most maximumBytes.
Contents Read(const QString &path, qint64 maximumBytes);
// Replaces `to` with a copy of the regular file `from`, atomically; false when either is no
// regular file (`to` may be missing) or the copy fails, with `to` as it was.
bool Copy(const QString &from, const QString &to);

enum class MoveOutcome { Moved, NameTaken, Failed };
// Gives the file at `from` the name `to` in one step, only while no file has that name: a
// file that has it, or takes it meanwhile, is never replaced nor written to, and nothing is
// ever copied. Where the file system cannot rename without replacing, a hard link does the
// same. On failure, error says why.
MoveOutcome MoveToFreeName(const QString &from, const QString &to, QString &error);

// The names under which files are kept beside one another: the base for the first,
// "<base>-2", "<base>-3" and so on after it.
QString NumberedName(const QString &base, int number);

} // namespace RegularFile
