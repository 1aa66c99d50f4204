#include <cstdlib>

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryFile>

#include <gtest/gtest.h>

#include "pictures/decodecontrol.h"
#include "pictures/jpegreduction.h"
#include "pictures/picturedecoder.h"
#include "pictures/picturerequest.h"
#include "pictures/picturesource.h"
#include "pictures/picturetest.h"
#include "tests/pictures/picturefiles.h"
#include "tests/support/qtprinters.h"

using namespace picturefiles;

namespace {

using Pictures = PictureFolder;

// A budget for one decode at a time, larger than any of these pictures needs.
MemoryBudget budget(1 << 30);

DecodeControl control()
{
    return { budget, {}, {} };
}

// A picture of 2 by 2 blocks, each of one colour and some of them see-through, so that a
// reduction by two gives the blocks' colours exactly and a cut shows every pixel's place.
QImage blocks(QSize size)
{
    QImage picture(size, QImage::Format_RGBA8888);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const int bx = x / 2;
            const int by = y / 2;
            picture.setPixelColor(x, y,
                QColor((bx * 37) % 256, (by * 59) % 256, (bx + by) % 256,
                    (bx + by) % 3 == 0 ? 255 : 0));
        }
    return picture;
}

// Colours that change across the picture and from pixel to pixel, as in a photo.
QImage photo(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y,
                qRgb((x * 255 / size.width() + random.bounded(40)) % 256,
                    (y * 255 / size.height() + random.bounded(40)) % 256, (x + y) % 256));
    return picture;
}

// What Qt's own reader makes of the JPEG at the size that fits the bound.
QImage readByQt(const QByteArray &jpeg, QSize bound)
{
    QBuffer buffer;
    buffer.setData(jpeg);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "jpeg");
    reader.setScaledSize(PictureRequest::FitWithin(reader.size(), bound));
    return reader.read();
}

std::optional<DecodedPicture> reduce(
    const QByteArray &jpeg, QSize bound, const DecodeControl &control = ::control())
{
    QTemporaryFile file;
    if (!file.open() || file.write(jpeg) != jpeg.size() || !file.flush())
        return std::nullopt;
    return JpegReduction::Read(
        PictureSource(file.fileName()), PictureRequest::Fitted(bound), control);
}

// How far two pictures of one size differ, in levels of a channel: the mean difference between
// the averages of their blocks of 8 by 8 pixels, so that two ways of averaging a noisy picture
// down compare by what they show, not by their noise or a sharp edge a pixel apart.
double blockDifference(const QImage &a, const QImage &b)
{
    const QImage first = a.convertToFormat(QImage::Format_RGB32);
    const QImage second = b.convertToFormat(QImage::Format_RGB32);
    if (first.size() != second.size() || first.isNull())
        return 255;
    constexpr int side = 8;
    qint64 difference = 0;
    qint64 blocks = 0;
    for (int top = 0; top + side <= first.height(); top += side)
        for (int left = 0; left + side <= first.width(); left += side) {
            int sums[2][3] = {};
            for (int y = top; y < top + side; ++y)
                for (int x = left; x < left + side; ++x)
                    for (int i = 0; i < 2; ++i) {
                        const QRgb pixel = (i == 0 ? first : second).pixel(x, y);
                        sums[i][0] += qRed(pixel);
                        sums[i][1] += qGreen(pixel);
                        sums[i][2] += qBlue(pixel);
                    }
            for (int c = 0; c < 3; ++c)
                difference += std::abs(sums[0][c] - sums[1][c]);
            ++blocks;
        }
    return blocks == 0 ? 255 : double(difference) / double(blocks * 3 * side * side);
}

QImage premultiplied(const QImage &picture)
{
    return picture.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
}

} // namespace

TEST_F(Pictures, LargePicturesAndEveryFormatDecodeAtTheSizeShownAndGarbageDoesNot)
{
    QImage small(300, 200, QImage::Format_RGB32);
    small.fill(Qt::darkCyan);
    const struct
    {
        const char *name;
        QByteArray content;
        PictureTest::Verdict verdict;
        QSize preview;
        QSize thumbnail;
    } cases[] = {
        { "camera.jpg", cameraJpeg(), PictureTest::Verdict::Picture, { 640, 426 }, { 80, 53 } },
        { "huge.png", hugePng(Qt::darkCyan), PictureTest::Verdict::Picture, { 480, 480 },
            { 80, 80 } },
        { "photo.tif", encoded(small, "tiff"), PictureTest::Verdict::Picture, { 300, 200 },
            { 80, 53 } },
        { "photo.webp", encoded(small, "webp"), PictureTest::Verdict::Picture, { 300, 200 },
            { 80, 53 } },
        { "garbage.jpg", garbledJpeg(), PictureTest::Verdict::NoPicture, { 0, 0 }, { 0, 0 } },
        { "page.png", "<!DOCTYPE html>", PictureTest::Verdict::NoPicture, { 0, 0 }, { 0, 0 } },
        { "empty.png", "", PictureTest::Verdict::NoPicture, { 0, 0 }, { 0, 0 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const PictureTest::Result result
            = PictureTest::Examine(write(c.name, c.content), { 640, 480 }, control());
        EXPECT_EQ(result.verdict, c.verdict);
        EXPECT_EQ(result.preview.size(), c.preview);
        EXPECT_EQ(result.thumbnail.size(), c.thumbnail);
    }
    const PictureTest::Result huge
        = PictureTest::Examine(folder.filePath("huge.png"), { 640, 480 }, control());
    EXPECT_EQ(huge.preview.pixelColor(240, 240), QColor(Qt::darkCyan));
    EXPECT_EQ(huge.thumbnail.pixelColor(40, 40), QColor(Qt::darkCyan));
    EXPECT_EQ(PictureTest::Examine(folder.filePath("missing.png"), { 640, 480 }, control()).verdict,
        PictureTest::Verdict::Unreadable);
}

// What a canvas shows of a picture at its own size is its middle, decoded alone.
TEST_F(Pictures, TheCentreAtItsOwnSizeIsCutFromTheLargePicture)
{
    const QString camera = write("camera.jpg", cameraJpeg(QColor(0x40, 0x40, 0x40)));
    const QImage middle = PictureDecoder::Centre(camera, { 434, 141 }, control()).image;
    EXPECT_EQ(middle.size(), QSize(434, 141));
    EXPECT_NEAR(middle.pixelColor(200, 70).red(), 0x40, 2);
    const QImage huge
        = PictureDecoder::Centre(write("huge.png", hugePng(Qt::red)), { 434, 141 }, control())
              .image;
    EXPECT_EQ(huge.size(), QSize(434, 141));
    EXPECT_EQ(huge.pixelColor(433, 140), QColor(Qt::red));
    // A picture smaller than the canvas comes whole.
    QImage small(30, 20, QImage::Format_RGB32);
    small.fill(Qt::blue);
    EXPECT_EQ(
        PictureDecoder::Centre(write("small.jpg", encoded(small, "jpeg")), { 434, 141 }, control())
            .image.size(),
        QSize(30, 20));
}

// A PNG is reduced row by row: each result pixel is the average of the pixels it stands for,
// see-through ones weighed by their alpha, and a cut at its own size keeps every pixel. An
// interlaced PNG is reduced from its last pass, every second row, which here is exact too.
TEST_F(Pictures, APngIsReducedAndCutRowByRowExactly)
{
    const QImage picture = blocks({ 400, 200 });
    for (const bool interlaced : { false, true }) {
        SCOPED_TRACE(interlaced ? "interlaced" : "not interlaced");
        const QString path = write("blocks.png", rgbaPng(picture, interlaced));
        EXPECT_EQ(premultiplied(PictureDecoder::Fitted(path, { 200, 200 }, control()).image),
            premultiplied(picture.scaled(200, 100)));
        if (interlaced)
            continue;
        QRect middle(0, 0, 100, 50);
        middle.moveCenter(picture.rect().center());
        EXPECT_EQ(premultiplied(PictureDecoder::Centre(path, { 100, 50 }, control()).image),
            premultiplied(picture.copy(middle)));
    }
}

// A PNG of one row or one column keeps its picture, interlaced or not: an interlaced one of
// a single row has none in the last pass, which holds every second row.
TEST_F(Pictures, APngOfOneRowOrOneColumnIsKept)
{
    const struct
    {
        const char *name;
        QSize size;
        bool interlaced;
        QSize preview;
    } cases[] = {
        { "2000 x 1, interlaced", { 2000, 1 }, true, { 640, 1 } },
        { "2000 x 1", { 2000, 1 }, false, { 640, 1 } },
        { "1 x 2000, interlaced", { 1, 2000 }, true, { 1, 480 } },
        { "1 x 2000", { 1, 2000 }, false, { 1, 480 } },
        { "3 x 1, interlaced", { 3, 1 }, true, { 3, 1 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QImage line(c.size, QImage::Format_RGB32);
        line.fill(Qt::darkMagenta);
        const PictureTest::Result result = PictureTest::Examine(
            write("line.png", rgbaPng(line, c.interlaced)), { 640, 480 }, control());
        ASSERT_EQ(result.verdict, PictureTest::Verdict::Picture);
        EXPECT_EQ(result.preview.size(), c.preview);
        EXPECT_FALSE(result.thumbnail.isNull());
        EXPECT_EQ(result.preview.pixelColor(0, 0), QColor(Qt::darkMagenta));
    }
}

// The JPEG library is given large pieces of the file, and the picture comes out as Qt's reader
// makes it, reduced by the same eighth and scaled the same way, whole or cut short, progressive
// or grey; reduced by more than four pixels to one, its rows are averaged as they come, which
// shows what Qt's smooth scaling shows. A JPEG of four channels is left to Qt's reader, which
// converts it.
TEST_F(Pictures, AJpegIsReducedAsQtsReaderWouldAndFourChannelsAreLeftToIt)
{
    const QByteArray colour = encoded(photo({ 302, 226 }), "jpeg", 95);
    QBuffer progressive;
    progressive.open(QIODevice::WriteOnly);
    QImageWriter writer(&progressive, "jpeg");
    writer.setProgressiveScanWrite(true);
    ASSERT_TRUE(writer.write(photo({ 302, 226 })));
    const struct
    {
        const char *name;
        QByteArray jpeg;
        QSize bound;
        bool averaged = false; // row by row, past four pixels to one
    } cases[] = {
        { "reduced by 5/8, then scaled", colour, { 434, 141 } },
        { "at its own size", colour, { 640, 480 } },
        { "reduced by 1/8", encoded(photo({ 1600, 1200 }), "jpeg"), { 188, 141 } },
        { "reduced by 1/8, then averaged row by row", encoded(photo({ 1600, 1200 }), "jpeg"),
            { 94, 70 }, true },
        { "cut short", colour.left(colour.size() / 2), { 434, 141 } },
        { "progressive", progressive.data(), { 434, 141 } },
        { "grey", encoded(photo({ 300, 200 }).convertToFormat(QImage::Format_Grayscale8), "jpeg"),
            { 434, 141 } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<DecodedPicture> reduced = reduce(c.jpeg, c.bound);
        ASSERT_TRUE(reduced.has_value());
        const QImage expected = readByQt(c.jpeg, c.bound);
        ASSERT_FALSE(expected.isNull());
        ASSERT_EQ(reduced->image.size(), expected.size());
        EXPECT_EQ(reduced->image.format(), expected.format());
        if (c.averaged)
            EXPECT_LT(blockDifference(reduced->image, expected), 1.0);
        else
            EXPECT_EQ(reduced->image, expected);
    }

    const QByteArray cmyk = cmykJpeg({ 200, 100 }, Qt::darkGreen);
    EXPECT_FALSE(reduce(cmyk, { 434, 141 }).has_value());
    const QImage converted
        = PictureDecoder::Fitted(write("print.jpg", cmyk), { 434, 141 }, control()).image;
    EXPECT_EQ(converted.size(), QSize(200, 100));
    EXPECT_EQ(converted, readByQt(cmyk, { 434, 141 }));

    EXPECT_FALSE(reduce(rgbaPng(blocks({ 8, 8 }), false), { 434, 141 }).has_value());

    // A picture that would take more than the whole budget is not decoded, and still kept.
    MemoryBudget small(1000);
    const std::optional<DecodedPicture> described = reduce(colour, { 640, 480 }, { small, {}, {} });
    ASSERT_TRUE(described.has_value());
    EXPECT_EQ(described->kind, DecodedPicture::Kind::Described);
    EXPECT_EQ(described->size, QSize(302, 226));
}
