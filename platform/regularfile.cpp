#include "platform/regularfile.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QSaveFile>

namespace RegularFile {
namespace {

constexpr qint64 chunkBytes = 64 * 1024;

qint64 nanoseconds(const timespec &time)
{
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

Stamp stampOf(const struct stat &status)
{
    return { S_ISREG(status.st_mode) ? Stamp::Kind::Regular : Stamp::Kind::Other,
        quint64(status.st_dev), quint64(status.st_ino), qint64(status.st_size),
        nanoseconds(status.st_mtim), nanoseconds(status.st_ctim) };
}

// An open file, closed with its owner.
class Descriptor final
{
public:
    explicit Descriptor(int descriptor)
        : myDescriptor(descriptor)
    { }
    Descriptor(Descriptor &&other) noexcept
        : myDescriptor(std::exchange(other.myDescriptor, -1))
    { }
    Descriptor &operator=(Descriptor &&) = delete;
    ~Descriptor()
    {
        if (myDescriptor >= 0)
            ::close(myDescriptor);
    }

    int get() const { return myDescriptor; }

private:
    int myDescriptor;
};

// The file opened for reading when it is a regular one; the outcome and the stamp tell what
// stands there.
Descriptor openRegular(const QString &path, Contents &contents)
{
    // Not even opened when stat shows something else: opening a device may act on it.
    contents.stamp = StampOf(path);
    if (contents.stamp.kind != Stamp::Kind::Regular) {
        contents.outcome = contents.stamp.kind == Stamp::Kind::Missing
            ? Contents::Outcome::Missing
            : Contents::Outcome::NotRegular;
        return Descriptor(-1);
    }
    // Without blocking, and checked again on the descriptor, in case a pipe took the file's
    // place since stat.
    Descriptor file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    struct stat status
    {
    };
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0) {
        contents.outcome = errno == ENOENT ? Contents::Outcome::Missing : Contents::Outcome::Failed;
        return Descriptor(-1);
    }
    contents.stamp = stampOf(status);
    if (contents.stamp.kind != Stamp::Kind::Regular) {
        contents.outcome = Contents::Outcome::NotRegular;
        return Descriptor(-1);
    }
    contents.outcome = Contents::Outcome::Read;
    return file;
}

// Appends up to `count` bytes, fewer only at the end of the file; false on a read error.
bool readUpTo(const Descriptor &file, QByteArray &into, qint64 count)
{
    const qsizetype start = into.size();
    into.resize(start + count);
    qint64 got = 0;
    while (got < count) {
        const ssize_t n = ::read(file.get(), into.data() + start + got, size_t(count - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            into.resize(start + got);
            return n == 0;
        }
        got += n;
    }
    return true;
}

} // namespace

Stamp StampOf(const QString &path)
{
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &status) == 0)
        return stampOf(status);
    // A path that leads nowhere is missing; one that cannot be looked at is no file to use.
    return errno == ENOENT || errno == ENOTDIR ? Stamp {} : Stamp { Stamp::Kind::Other };
}

Contents Read(const QString &path, qint64 maximumBytes)
{
    Contents contents;
    const Descriptor file = openRegular(path, contents);
    if (contents.outcome != Contents::Outcome::Read)
        return contents;
    if (contents.stamp.size > maximumBytes) {
        contents.outcome = Contents::Outcome::TooLarge;
        return contents;
    }
    // To the end, and one byte past the bound at most: a file that grew past it since stat
    // is refused as well.
    qint64 wanted = contents.stamp.size + 1;
    for (;;) {
        const qsizetype before = contents.bytes.size();
        if (!readUpTo(file, contents.bytes, wanted))
            contents.outcome = Contents::Outcome::Failed;
        else if (contents.bytes.size() > maximumBytes)
            contents.outcome = Contents::Outcome::TooLarge;
        else if (contents.bytes.size() - before == wanted)
            wanted = std::min(chunkBytes, maximumBytes + 1 - contents.bytes.size());
        else
            break; // the end of the file
        if (contents.outcome != Contents::Outcome::Read) {
            contents.bytes.clear();
            break;
        }
    }
    return contents;
}

bool Copy(const QString &from, const QString &to)
{
    Contents source;
    const Descriptor file = openRegular(from, source);
    if (source.outcome != Contents::Outcome::Read || StampOf(to).kind == Stamp::Kind::Other)
        return false;
    QSaveFile copy(to);
    if (!copy.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    QByteArray chunk;
    do {
        chunk.clear();
        if (!readUpTo(file, chunk, chunkBytes) || copy.write(chunk) != chunk.size())
            return false;
    } while (chunk.size() == chunkBytes);
    return copy.commit();
}

MoveOutcome MoveToFreeName(const QString &from, const QString &to, QString &error)
{
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    int result = ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(),
        RENAME_NOREPLACE);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)) {
        result = ::link(source.constData(), target.constData());
        if (result == 0)
            ::unlink(source.constData());
    }
    if (result == 0)
        return MoveOutcome::Moved;
    const int failure = errno;
    error = qt_error_string(failure);
    return failure == EEXIST ? MoveOutcome::NameTaken : MoveOutcome::Failed;
}

QString NumberedName(const QString &base, int number)
{
    return number <= 1 ? base : base + QLatin1Char('-') + QString::number(number);
}

} // namespace RegularFile
