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
