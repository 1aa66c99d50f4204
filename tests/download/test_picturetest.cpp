#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "download/picturedecoder.h"
#include "download/picturetest.h"
#include "tests/download/picturefiles.h"
#include "tests/support/qtprinters.h"

using namespace picturefiles;

namespace {

class Pictures : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    QString write(const QString &name, const QByteArray &content) const
    {
        const QString path = folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
        return path;
    }

    QTemporaryDir folder;
};

// A picture of 2 by 2 blocks, each of one colour and some of them see-through, so that a
// reduction by two gives the blocks' colours exactly and a cut shows every pixel's place.
QImage blocks(QSize size)
{
    QImage picture(size, QImage::Format_RGBA8888);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const int bx = x / 2;
            const int by = y / 2;
            picture.setPixelColor(x, y, QColor((bx * 37) % 256, (by * 59) % 256, (bx + by) % 256,
                (bx + by) % 3 == 0 ? 255 : 0));
        }
    return picture;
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
        const PictureTest::Result result = PictureTest::Examine(write(c.name, c.content), { 640, 480 });
        EXPECT_EQ(result.verdict, c.verdict);
        EXPECT_EQ(result.preview.size(), c.preview);
        EXPECT_EQ(result.thumbnail.size(), c.thumbnail);
    }
    const PictureTest::Result huge = PictureTest::Examine(folder.filePath("huge.png"), { 640, 480 });
    EXPECT_EQ(huge.preview.pixelColor(240, 240), QColor(Qt::darkCyan));
    EXPECT_EQ(huge.thumbnail.pixelColor(40, 40), QColor(Qt::darkCyan));
    EXPECT_EQ(PictureTest::Examine(folder.filePath("missing.png"), { 640, 480 }).verdict,
        PictureTest::Verdict::Unreadable);
}

// What a canvas shows of a picture at its own size is its middle, decoded alone.
TEST_F(Pictures, TheCentreAtItsOwnSizeIsCutFromTheLargePicture)
{
    const QString camera = write("camera.jpg", cameraJpeg(QColor(0x40, 0x40, 0x40)));
    const QImage middle = PictureDecoder::Centre(camera, { 434, 141 });
    EXPECT_EQ(middle.size(), QSize(434, 141));
    EXPECT_NEAR(middle.pixelColor(200, 70).red(), 0x40, 2);
    const QImage huge = PictureDecoder::Centre(write("huge.png", hugePng(Qt::red)), { 434, 141 });
    EXPECT_EQ(huge.size(), QSize(434, 141));
    EXPECT_EQ(huge.pixelColor(433, 140), QColor(Qt::red));
    // A picture smaller than the canvas comes whole.
    QImage small(30, 20, QImage::Format_RGB32);
    small.fill(Qt::blue);
    EXPECT_EQ(PictureDecoder::Centre(write("small.jpg", encoded(small, "jpeg")), { 434, 141 }).size(),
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
        EXPECT_EQ(premultiplied(PictureDecoder::Fitted(path, { 200, 200 })),
            premultiplied(picture.scaled(200, 100)));
        if (interlaced)
            continue;
        QRect middle(0, 0, 100, 50);
        middle.moveCenter(picture.rect().center());
        EXPECT_EQ(premultiplied(PictureDecoder::Centre(path, { 100, 50 })),
            premultiplied(picture.copy(middle)));
    }
}
