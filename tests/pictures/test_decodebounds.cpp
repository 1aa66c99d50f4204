#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "pictures/decodecontrol.h"
#include "pictures/picturetest.h"
#include "tests/pictures/decoderchildren.h"
#include "tests/pictures/hostilefiles.h"
#include "tests/pictures/picturefiles.h"
#include "tests/support/qtprinters.h"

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

// A large JPEG and a PNG that inflates to gigabytes are judged by what was decoded when their
// work ran out: kept, and shown as far as they were decoded. The work is counted in samples,
// so the decode ends at the same place on every machine.
TEST_F(DecodeBounds, ADecodeEndsWhenItsWorkRunsOutAndShowsWhatItHas)
{
    MemoryBudget budget(256 * megabyte);
    constexpr qint64 mostWork = 16 * megabyte;
    const struct
    {
        const char *name;
        QByteArray content;
        QSize preview;
    } cases[] = {
        { "camera.jpg", picturefiles::cameraJpeg(Qt::darkGray), { 640, 426 } },
        { "inflating.png", picturefiles::hugePng(Qt::red, 40000), { 480, 480 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = write(c.name, c.content);
        const DecodeControl control(budget, {}, {}, mostWork);
        const PictureTest::Result result = PictureTest::Examine(path, { 640, 480 }, control);
        EXPECT_EQ(result.verdict, PictureTest::Verdict::Picture);
        ASSERT_EQ(result.preview.size(), c.preview);
        // It ended at its bound, within one row of the picture past it; the rest is grey.
        EXPECT_GE(control.Work(), mostWork);
        EXPECT_LT(control.Work(), mostWork + megabyte);
        const int bottom = c.preview.height() - 1;
        EXPECT_EQ(result.preview.pixelColor(0, bottom), QColor(0x80, 0x80, 0x80));
    }
}

// A stop ends a decode at its next piece, which judges nothing: the file stays untested.
TEST_F(DecodeBounds, AStoppedDecodeEndsAtOnceAndJudgesNothing)
{
    MemoryBudget budget(256 * megabyte);
    const struct
    {
        const char *name;
        QByteArray content;
    } cases[] = {
        { "inflating.png", picturefiles::hugePng(Qt::red, 40000) },
        { "scans.jpg", repeatedScans({ 4096, 4096 }, 1000) },
        { "camera.jpg", picturefiles::cameraJpeg() },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::stop_source stop;
        stop.request_stop();
        const DecodeControl control(budget, stop.get_token(), {});
        const PictureTest::Result result
            = PictureTest::Examine(write(c.name, c.content), { 640, 480 }, control);
        EXPECT_EQ(result.verdict, PictureTest::Verdict::Unreadable);
        EXPECT_EQ(control.Work(), 0);
    }
}

namespace {

// A progressive photo of 121 scans whose 112th the JPEG library refuses: the last scan of an
// ordinary progressive JPEG again and again, and a scan of a component that the frame lacks.
QByteArray manyScans()
{
    QByteArray jpeg = picturefiles::progressiveJpeg({ 1000, 750 }, 2);
    const qsizetype lastScan = jpeg.lastIndexOf("\xff\xda");
    const QByteArray scan = jpeg.mid(lastScan, jpeg.size() - 2 - lastScan);
    const int scans = int(jpeg.count("\xff\xda"));
    const QByteArray refused = QByteArray::fromHex("ffda0008"
                                                   "01"
                                                   "0900"
                                                   "013f10");
    jpeg.insert(jpeg.size() - 2, scan.repeated(111 - scans) + refused + scan.repeated(9));
    return jpeg;
}

// A JPEG whose sampling factors, 2 by 1, 3 by 2 and 1 by 1, do not divide the largest ones.
QByteArray fractionalSampling()
{
    QByteArray jpeg = picturefiles::progressiveJpeg({ 1000, 750 }, 2);
    const qsizetype frame = jpeg.indexOf("\xff\xc2");
    const char factors[] = { 0x21, 0x32, 0x11 };
    for (int c = 0; c < 3; ++c)
        jpeg[frame + 11 + 3 * c] = factors[c];
    return jpeg;
}

// A JPEG of twelve bits a sample, which the JPEG library here is not built to decode.
QByteArray twelveBits()
{
    QImage grey(1000, 750, QImage::Format_Grayscale8);
    grey.fill(Qt::darkGray);
    QByteArray jpeg = picturefiles::encoded(grey, "jpeg");
    jpeg[jpeg.indexOf("\xff\xc0") + 4] = 12;
    return jpeg;
}

} // namespace

// A file gets the same verdict whichever decoder the size shown sends it to: the JPEG library
// for a preview of 640 by 480, the DC values of the first scans for one of 120 by 90. Scans past
// the hundredth are not read on either way, sampling that the library refuses makes no picture
// on either, and a JPEG of twelve bits is kept and previewed from its DC values.
TEST_F(DecodeBounds, AFileHasOneVerdictAtEverySize)
{
    MemoryBudget budget(256 * megabyte);
    const struct
    {
        const char *name;
        QByteArray content;
        PictureTest::Verdict verdict;
    } cases[] = {
        { "scans.jpg", manyScans(), PictureTest::Verdict::Picture },
        { "fractional.jpg", fractionalSampling(), PictureTest::Verdict::NoPicture },
        { "twelve.jpg", twelveBits(), PictureTest::Verdict::Picture },
    };
    for (const auto &c : cases) {
        for (const QSize bound : { QSize(640, 480), QSize(120, 90) }) {
            SCOPED_TRACE(QStringLiteral("%1 at %2 x %3")
                             .arg(QLatin1String(c.name))
                             .arg(bound.width())
                             .arg(bound.height())
                             .toStdString());
            const PictureTest::Result result
                = PictureTest::Examine(write(c.name, c.content), bound, { budget, {}, {} });
            EXPECT_EQ(result.verdict, c.verdict);
            EXPECT_EQ(result.preview.isNull(), c.verdict != PictureTest::Verdict::Picture);
        }
    }
}

// A JPEG header that claims the largest picture with a few blocks of data behind it costs what
// its data hold: the decode ends where they do, and takes no share for the rest.
TEST_F(DecodeBounds, AClaimWithoutDataCostsWhatItsDataHold)
{
    MemoryBudget budget(512 * megabyte);
    const DecodeControl control(budget, {}, {});
    const PictureTest::Result result
        = PictureTest::Examine(write("claim.jpg", jpegClaiming(65500)), { 640, 480 }, control);
    EXPECT_EQ(result.verdict, PictureTest::Verdict::Picture);
    EXPECT_EQ(result.size, QSize(65500, 65500));
    EXPECT_LT(control.Work(), 16 * megabyte);
    EXPECT_LT(budget.MostInUse(), 16 * megabyte);
}
