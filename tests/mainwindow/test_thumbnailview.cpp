#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include <QLabel>
#include <QPixmap>
#include <QElapsedTimer>
#include <QTest>

#include "mainwindow/previewcanvas.h"
#include "mainwindow/qvthumbnailview.h"
#include "platform/folderitem.h"
#include "tests/support/qtprinters.h"

namespace {

QImage picture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(Qt::darkGreen);
    return picture;
}

// Thumbnails are kept as JPEG: a flat colour comes back within a step or two.
::testing::AssertionResult showsThumbnail(const QImage &shown, int x, int y)
{
    const QColor pixel = shown.pixelColor(x, y);
    const QColor green(Qt::darkGreen);
    if (std::abs(pixel.red() - green.red()) <= 4 && std::abs(pixel.green() - green.green()) <= 4
        && std::abs(pixel.blue() - green.blue()) <= 4)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << x << "," << y << " is " << pixel.name().toStdString();
}

std::shared_ptr<FolderItem> file(const QString &name)
{
    return std::make_shared<FolderItem>(QStringLiteral("/downloads/") + name);
}

// A strip of the main window's width holding that many 80 by 80 thumbnails.
class Strip : public ::testing::Test
{
protected:
    void fill(int count)
    {
        for (int i = 0; i < count; ++i) {
            files.push_back(file(QStringLiteral("p%1.jpg").arg(i)));
            strip.AddPicture(files.back(), picture(100, 100));
        }
    }

    QVThumbnailView strip;
    QLabel count;
    std::vector<std::shared_ptr<FolderItem>> files;

    void SetUp() override
    {
        strip.resize(434, 105);
        count.setText(" ");
        strip.AttachCountField(&count);
    }
};

} // namespace

TEST_F(Strip, MakesTheThumbnailOnArrivalAndKeepsNoFullPicture)
{
    QImage full = picture(1024, 768);
    strip.AddPicture(file("a.jpg"), full);
    ASSERT_TRUE(strip.HasPicture());
    EXPECT_EQ(strip.Thumbnail(0).size(), QSize(80, 60));
    // Nothing else shares the picture's pixels: the strip kept no copy of it.
    EXPECT_TRUE(full.isDetached());
    EXPECT_EQ(count.text(), "1 thumbnails");

    // A very thin picture still gets a thumbnail, so it stays in the strip.
    strip.AddPicture(file("line.png"), picture(4000, 3));
    EXPECT_EQ(strip.Thumbnail(1).size(), QSize(80, 1));
    EXPECT_EQ(count.text(), "2 thumbnails");
}

TEST_F(Strip, AddsEachFileObjectOnceAndIgnoresWhatIsMissing)
{
    const auto a = file("a.jpg");
    strip.AddPicture(a, picture(10, 10));
    count.setText("untouched");
    strip.AddPicture(a, picture(10, 10)); // the same object again
    strip.AddPicture(nullptr, picture(10, 10));
    strip.AddPicture(file("b.jpg"), QImage());
    EXPECT_EQ(strip.PictureFIs()->size(), 1u);
    EXPECT_EQ(count.text(), "untouched");

    strip.AddPicture(file("a.jpg"), picture(10, 10)); // another object for the same path
    EXPECT_EQ(strip.PictureFIs()->size(), 2u);
    EXPECT_EQ(count.text(), "2 thumbnails");
}

TEST_F(Strip, ShiftsWithinTheLargestOffsetAndTheRightStop)
{
    struct Case
    {
        int thumbnails;
        int shiftTo;
        int offset;
    };
    const Case cases[] = {
        { 0, 0, 354 }, // empty: width - 80
        { 10, -500, -478 }, // the last centre (832) comes to width - 80
        { 10, 41, 40 }, { 10, 40, 40 }, { 10, -400, -400 },
        { 2, 40, 226 }, // a short row rests at the right end...
        { 2, -300, 226 }, { 2, 41, 40 }, // ...unless shifted beyond 40
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.thumbnails << " thumbnails to " << c.shiftTo);
        QVThumbnailView row;
        row.resize(434, 105);
        for (int i = 0; i < c.thumbnails; ++i)
            row.AddPicture(file(QString::number(i)), picture(100, 100));
        row.ShiftHorizontalTo(c.shiftTo);
        EXPECT_EQ(row.DeltaX(), c.offset);
    }

    fill(10);
    strip.ShiftHorizontalTo(-100);
    strip.ShiftHorizontal(-30);
    EXPECT_EQ(strip.DeltaX(), -130);
    strip.ShiftHorizontal(-1000);
    EXPECT_EQ(strip.DeltaX(), -478);
}

TEST_F(Strip, FindsTheFileStrictlyWithinItsSlot)
{
    EXPECT_EQ(strip.FindPicture(40, 40), nullptr);
    fill(8);
    strip.ShiftHorizontalTo(0);
    ASSERT_EQ(strip.DeltaX(), 0);
    const struct
    {
        int x;
        int file; // -1: none
    } cases[] = { { 0, -1 }, { 1, 0 }, { 79, 0 }, { 80, -1 }, { 84, -1 }, { 88, -1 }, { 89, 1 },
        { 200, 2 }, { 256, -1 }, { 695, 7 }, { 700, -1 }, { -5, -1 } };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(strip.FindPicture(c.x, 0), c.file < 0 ? nullptr : files[size_t(c.file)]);
    }
    strip.ShiftHorizontalTo(-88);
    EXPECT_EQ(strip.FindPicture(40, 0), files[1]);
}

TEST_F(Strip, PaintsTheBackgroundThumbnailsAndBadges)
{
    const QColor background(0xE1, 0xEB, 0xFF);
    const QColor badge(0x99, 0x99, 0x99);
    QImage empty = strip.grab().toImage();
    for (const QPoint at : { QPoint(0, 0), QPoint(217, 52), QPoint(433, 104) })
        EXPECT_EQ(empty.pixelColor(at), background) << at.x() << "," << at.y();

    // At the largest offset, 40, an 80 by 60 thumbnail spans 40 to 120 and top 10 to 70;
    // its badge lies at the bottom edge, aligned with its left edge, with the white number.
    strip.AddPicture(file("wide.jpg"), picture(800, 600));
    strip.ShiftHorizontalTo(41);
    const QImage shown = strip.grab().toImage();
    EXPECT_EQ(shown.pixelColor(80, 9), background);
    EXPECT_TRUE(showsThumbnail(shown, 80, 10));
    EXPECT_TRUE(showsThumbnail(shown, 80, 69));
    EXPECT_EQ(shown.pixelColor(80, 70), background);
    EXPECT_EQ(shown.pixelColor(39, 40), background);
    EXPECT_TRUE(showsThumbnail(shown, 40, 40));
    EXPECT_EQ(shown.pixelColor(43, 97), badge);
    EXPECT_EQ(shown.pixelColor(61, 97), badge);
    EXPECT_EQ(shown.pixelColor(65, 97), background);
    EXPECT_EQ(shown.pixelColor(43, 90), background);
    bool whiteNumber = false;
    for (int x = 46; x < 58; ++x)
        for (int y = 92; y < 105; ++y)
            whiteNumber = whiteNumber || qGray(shown.pixel(x, y)) > 200;
    EXPECT_TRUE(whiteNumber);
}

TEST_F(Strip, DrawsThumbnailsCutAtBothEdges)
{
    fill(8);
    // Offset -130: slot 1 spans -42 to 38, slot 6 398 to 478; both show their inner part.
    strip.ShiftHorizontalTo(-130);
    const QImage shown = strip.grab().toImage();
    EXPECT_TRUE(showsThumbnail(shown, 0, 40));
    EXPECT_TRUE(showsThumbnail(shown, 433, 40));
    EXPECT_EQ(shown.pixelColor(49, 97), QColor(0x99, 0x99, 0x99)) << "the badge of slot 2";
}

// Counts the paints of a widget.
class PaintCounter final : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    int paints = 0;
};

// Shows the widget, hands it 40 pictures, each on its own turn of the event loop, and checks
// that it painted at least once and at most once a frame.
void expectOnePaintAFrame(QWidget &widget, const std::function<void(int)> &add)
{
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    PaintCounter counter;
    widget.installEventFilter(&counter);
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < 40; ++i) {
        add(i);
        QCoreApplication::processEvents();
    }
    const qint64 elapsed = clock.elapsed();
    QTest::qWait(50);
    EXPECT_GE(counter.paints, 1);
    EXPECT_LE(counter.paints, elapsed / 15 + 2) << "in " << elapsed << " ms";
}

// Pictures that pour in repaint the strip once a frame, not once a picture.
TEST_F(Strip, PicturesPouringInRepaintAtMostOnceAFrame)
{
    expectOnePaintAFrame(
        strip, [this](int i) { strip.AddPicture(file(QString::number(i)), picture(80, 80)); });
}

// The preview takes every picture as it comes but paints only those a frame shows.
TEST(Preview, PicturesPouringInRepaintAtMostOnceAFrame)
{
    PreviewCanvas canvas;
    canvas.resize(434, 141);
    expectOnePaintAFrame(canvas, [&](int i) { canvas.SetPicture(picture(100 + i, 100), true); });
    EXPECT_EQ(canvas.Picture().size(), QSize(195, 141));
}
