#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/regularfile.h"
#include "tests/support/qtprinters.h"

namespace {

using Outcome = RegularFile::Contents::Outcome;

class RegularFileTest : public ::testing::Test
{
protected:
    QString path(const QString &name) const { return folder.path() + '/' + name; }
    void write(const QString &name, const QByteArray &bytes) const
    {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(bytes), bytes.size());
    }
    void makePipe(const QString &name) const
    {
        ASSERT_EQ(::mkfifo(QFile::encodeName(path(name)), 0600), 0);
    }

    QTemporaryDir folder;
};

} // namespace

// Only a regular file within the bound is read; a pipe, a folder or a link to a pipe is not
// even opened, so nothing here can block.
TEST_F(RegularFileTest, ReadsARegularFileWithinTheBoundAndNothingElse)
{
    write("small", "12345");
    write("at bound", "1234567890");
    write("over bound", "12345678901");
    makePipe("pipe");
    ASSERT_TRUE(QFile::link(path("pipe"), path("link to pipe")));
    ASSERT_TRUE(QFile::link(path("small"), path("link to small")));
    ASSERT_TRUE(QDir(folder.path()).mkdir("folder"));
    struct Case
    {
        const char *name;
        Outcome outcome;
        QByteArray bytes;
    };
    const Case cases[] = {
        { "small", Outcome::Read, "12345" },
        { "link to small", Outcome::Read, "12345" },
        { "at bound", Outcome::Read, "1234567890" },
        { "over bound", Outcome::TooLarge, {} },
        { "missing", Outcome::Missing, {} },
        { "pipe", Outcome::NotRegular, {} },
        { "link to pipe", Outcome::NotRegular, {} },
        { "folder", Outcome::NotRegular, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const RegularFile::Contents contents = RegularFile::Read(path(c.name), 10);
        EXPECT_EQ(contents.outcome, c.outcome);
        EXPECT_EQ(contents.bytes, c.bytes);
    }
}

TEST_F(RegularFileTest, TheStampChangesWithTheFileAndNotWithoutIt)
{
    write("file", "one");
    const RegularFile::Stamp first = RegularFile::StampOf(path("file"));
    EXPECT_EQ(first.kind, RegularFile::Stamp::Kind::Regular);
    EXPECT_EQ(RegularFile::StampOf(path("file")), first);
    EXPECT_EQ(RegularFile::Read(path("file"), 10).stamp, first);
    write("file", "two!");
    EXPECT_NE(RegularFile::StampOf(path("file")), first);
    EXPECT_EQ(RegularFile::StampOf(path("missing")).kind, RegularFile::Stamp::Kind::Missing);
    makePipe("pipe");
    EXPECT_EQ(RegularFile::StampOf(path("pipe")).kind, RegularFile::Stamp::Kind::Other);
}

// A copy is made only from a regular file and never written through to a pipe.
TEST_F(RegularFileTest, CopiesARegularFileOnlyAndOnlyOntoOneOrNothing)
{
    QByteArray large(200 * 1024 + 7, 'x');
    large[0] = 'a';
    write("large", large);
    write("old copy", "old");
    makePipe("pipe");
    EXPECT_TRUE(RegularFile::Copy(path("large"), path("copy")));
    EXPECT_EQ(RegularFile::Read(path("copy"), large.size()).bytes, large);
    EXPECT_TRUE(RegularFile::Copy(path("large"), path("old copy")));
    EXPECT_EQ(RegularFile::Read(path("old copy"), large.size()).bytes, large);
    EXPECT_FALSE(RegularFile::Copy(path("pipe"), path("from pipe")));
    EXPECT_FALSE(QFile::exists(path("from pipe")));
    EXPECT_FALSE(RegularFile::Copy(path("large"), path("pipe")));
    EXPECT_EQ(RegularFile::StampOf(path("pipe")).kind, RegularFile::Stamp::Kind::Other);
    EXPECT_FALSE(RegularFile::Copy(path("missing"), path("copy")));
    EXPECT_EQ(RegularFile::Read(path("copy"), large.size()).bytes, large);
}

// A name that is taken stays with its file; the file to move keeps its own name.
TEST_F(RegularFileTest, MovesOnlyToANameThatNoFileHas)
{
    write("new", "new");
    write("taken", "taken");
    QString error;
    EXPECT_EQ(RegularFile::MoveToFreeName(path("new"), path("taken"), error),
        RegularFile::MoveOutcome::NameTaken);
    EXPECT_EQ(RegularFile::Read(path("taken"), 100).bytes, "taken");
    EXPECT_EQ(RegularFile::Read(path("new"), 100).bytes, "new");
    EXPECT_EQ(RegularFile::MoveToFreeName(path("new"), path("free"), error),
        RegularFile::MoveOutcome::Moved);
    EXPECT_EQ(RegularFile::Read(path("free"), 100).bytes, "new");
    EXPECT_FALSE(QFile::exists(path("new")));
    EXPECT_EQ(RegularFile::MoveToFreeName(path("new"), path("other"), error),
        RegularFile::MoveOutcome::Failed);
    EXPECT_FALSE(error.isEmpty());
}
