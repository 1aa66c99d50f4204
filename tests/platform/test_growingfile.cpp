#include <chrono>
#include <thread>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "platform/filegrowth.h"
#include "platform/growingfile.h"
#include "tests/support/qtprinters.h"

namespace {

using namespace std::chrono_literals;

// Appends the pieces one by one on a thread of its own, a little apart, telling the growth
// of each, and ends the writing.
std::thread writer(const QString &path, QList<QByteArray> pieces, FileGrowth &growth)
{
    return std::thread([path, pieces = std::move(pieces), &growth] {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            for (const QByteArray &piece : pieces) {
                std::this_thread::sleep_for(20ms);
                file.write(piece);
                growth.Grew(piece.size());
            }
        }
        growth.End();
    });
}

} // namespace

// A reader on another thread follows the file: a look at its first bytes waits until they
// are all there, however the writer splits them, and the device ends exactly where the
// writing ended.
TEST(GrowingFile, FollowsAFileAsItIsWrittenAndEndsWhereTheWritingEnds)
{
    const struct
    {
        const char *name;
        QList<QByteArray> pieces;
        QByteArray start;
    } cases[] = {
        { "bytes one by one", { "\xFF", "\xD8", "\xFF", "\xE0 and the rest" }, "\xFF\xD8\xFF" },
        { "large pieces", { QByteArray(70000, 'a'), QByteArray(50000, 'b') }, "aaa" },
        { "shorter than the look", { "<", "!" }, "<!" },
        { "nothing", {}, "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        const QString path = folder.filePath("arriving");
        QFile(path).open(QIODevice::WriteOnly);
        auto growth = std::make_shared<FileGrowth>();
        std::thread writing = writer(path, c.pieces, *growth);

        GrowingFile arriving(path, growth);
        ASSERT_TRUE(arriving.open(QIODevice::ReadOnly));
        EXPECT_EQ(arriving.peek(3), c.start);
        QByteArray read;
        for (QByteArray piece; !(piece = arriving.read(1000)).isEmpty();)
            read += piece;
        writing.join();
        EXPECT_EQ(read, c.pieces.join());
        EXPECT_TRUE(arriving.atEnd());
        EXPECT_EQ(arriving.read(1), QByteArray());
    }
}

// The action runs once, as soon as the file holds the size or the writing ends, whether that
// happens before or after the action is given.
TEST(FileGrowth, RunsItsActionOnceWhenTheFileHasGrownEnoughOrEnded)
{
    const struct
    {
        const char *name;
        qint64 before; // written before the action is given; -1: and ended
        QList<qint64> after; // each written after; -1: the end
        int runsBefore; // runs once the action is given, before what follows
    } cases[] = {
        { "reaches the size later", 10, { 50, 40, 100, -1 }, 0 },
        { "has the size already", 100, { 5, -1 }, 1 },
        { "ends short of it", 10, { 20, -1 }, 0 },
        { "has ended already", -1, {}, 1 },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FileGrowth growth;
        if (c.before < 0)
            growth.End();
        else
            growth.Grew(c.before);
        int runs = 0;
        bool due = false; // what the growth said when the action ran
        growth.WhenGrown(100, [&] {
            ++runs;
            due = growth.Written() >= 100 || growth.Ended();
        });
        EXPECT_EQ(runs, c.runsBefore);
        for (const qint64 step : c.after) {
            if (step < 0)
                growth.End();
            else
                growth.Grew(step);
        }
        EXPECT_EQ(runs, 1);
        EXPECT_TRUE(due);
    }
}
