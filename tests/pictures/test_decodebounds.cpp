#include <chrono>
#include <thread>

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "pictures/decodecontrol.h"
#include "pictures/picturetest.h"
#include "tests/pictures/decoderchildren.h"
#include "tests/pictures/hostilefiles.h"
#include "tests/pictures/picturefiles.h"
#include "tests/support/qtprinters.h"

using namespace std::chrono_literals;
using namespace hostilefiles;

namespace {

constexpr qint64 megabyte = 1024 * 1024;

// The growth of the process's resident memory at its peak, in megabytes, since it was made.
class PeakMemory final
{
public:
    PeakMemory()
    {
        QFile reset(QStringLiteral("/proc/self/clear_refs"));
        if (reset.open(QIODevice::WriteOnly))
            reset.write("5");
        myStart = read(QStringLiteral("VmRSS"));
    }

    qint64 GrowthMegabytes() const { return read(QStringLiteral("VmHWM")) - myStart; }

private:
    static qint64 read(const QString &field)
    {
        QFile status(QStringLiteral("/proc/self/status"));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        const QRegularExpression line(field + QStringLiteral(":\\s*(\\d+) kB"));
        return line.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong() / 1024;
    }

    qint64 myStart = 0;
};

using DecodeBounds = picturefiles::PictureFolder;

} // namespace

// Files a few bytes long that claim pictures of hundreds of megabytes: no decode allocates
// past the budget. Each is a picture by its structure, so it is kept: a JPEG is shown from
// its first scans, the others, which the budget cannot hold, are told by their size and
// format. A WebP followed by junk is read no further than its own length says.
TEST_F(DecodeBounds, PicturesClaimingHugeSizesStayWithinTheBudget)
{
    MemoryBudget budget(64 * megabyte);
    QImage small(40, 30, QImage::Format_RGB32);
    small.fill(Qt::darkGreen);
    const struct
    {
        const char *name;
        QByteArray content;
        QSize size;
        bool shown;
    } cases[] = {
        { "canvas.webp", webpCanvas(8000), { 8000, 8000 }, false },
        { "claiming.jpg", jpegClaiming(65500), { 65500, 65500 }, true },
        { "claiming.tif", tiffClaiming(8000), { 8000, 8000 }, false },
        { "claiming.bmp", bmpClaiming(16000), { 16000, 16000 }, false },
        { "screen.gif", gifScreen(8000), { 8000, 8000 }, false },
        { "junk.webp", encoded(small, "webp") + QByteArray(96 * megabyte, 'j'), { 40, 30 }, true },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(c.name, c.content);
        const PeakMemory peak;
        const PictureTest::Result result
            = PictureTest::Examine(path, { 640, 480 }, { budget, {}, {} });
        EXPECT_LT(peak.GrowthMegabytes(), 48);
        EXPECT_EQ(result.verdict, PictureTest::Verdict::Picture);
        EXPECT_EQ(result.size, c.size);
        EXPECT_EQ(result.preview.isNull(), !c.shown);
        EXPECT_EQ(budget.InUse(), 0);
    }
}

// An icon whose entry of 16 by 16 pixels holds a PNG of 8000 by 8000, which Qt's reader
// decodes whole, is decoded in a process bounded to the share taken for 16 by 16 pixels: it
// runs out of memory there and the icon is kept, told by its size and format, while neither
// this process nor the decoder ever holds the picture.
TEST_F(DecodeBounds, AnIconHoldingAHugePictureIsDescribedWithinItsShare)
{
    const decoderchildren::OwnJudge own;
    MemoryBudget budget(512 * megabyte);
    const QString path = write("small.ico", iconHolding(hugeRgbaPng(8000), 16));
    const PeakMemory peak;
    const PictureTest::Result result = PictureTest::Examine(path, { 640, 480 }, { budget, {}, {} });
    EXPECT_LT(peak.GrowthMegabytes(), 48);
    EXPECT_EQ(result.verdict, PictureTest::Verdict::Picture);
    EXPECT_TRUE(result.preview.isNull());
    EXPECT_EQ(result.size, QSize(16, 16));
    EXPECT_EQ(result.format, "ico");
    EXPECT_EQ(budget.InUse(), 0);
    const std::set<pid_t> decoders = own.Decoders();
    ASSERT_EQ(decoders.size(), 1);
    EXPECT_LT(decoderchildren::PeakMegabytes(*decoders.begin()), 64);
}

// A JPEG that repeats one refinement scan a thousand times, and a PNG that inflates to
// gigabytes, are judged by what was decoded when their work ran out: kept and shown.
TEST_F(DecodeBounds, ADecodeEndsWhenItsWorkRunsOutAndShowsWhatItHas)
{
    MemoryBudget budget(256 * megabyte);
    const struct
    {
        const char *name;
        QByteArray content;
        QSize preview;
    } cases[] = {
        { "scans.jpg", repeatedScans({ 4096, 4096 }, 1000), { 480, 480 } },
        { "inflating.png", picturefiles::hugePng(Qt::red, 40000), { 480, 480 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(c.name, c.content);
        QElapsedTimer clock;
        clock.start();
        const PictureTest::Result result
            = PictureTest::Examine(path, { 640, 480 }, { budget, {}, {}, 300ms });
        EXPECT_LT(clock.elapsed(), 2000);
        EXPECT_EQ(result.verdict, PictureTest::Verdict::Picture);
        EXPECT_EQ(result.preview.size(), c.preview);
    }
}

// A stop ends a decode at its next piece, which judges nothing: the file stays untested.
TEST_F(DecodeBounds, AStoppedDecodeEndsAtOnceAndJudgesNothing)
{
    MemoryBudget budget(256 * megabyte);
    const QString path = write("inflating.png", picturefiles::hugePng(Qt::red, 40000));
    std::stop_source stop;
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(200ms);
        stop.request_stop();
    });
    QElapsedTimer clock;
    clock.start();
    const PictureTest::Result result
        = PictureTest::Examine(path, { 640, 480 }, { budget, stop.get_token(), {} });
    stopper.join();
    EXPECT_LT(clock.elapsed(), 1000);
    EXPECT_EQ(result.verdict, PictureTest::Verdict::Unreadable);
}
