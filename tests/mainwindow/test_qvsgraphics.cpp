#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "mainwindow/qvsgraphics.h"

namespace {

struct Scaling
{
    QSize source;
    int maxWidth;
    int maxHeight;
    QSize expected;
};

void PrintTo(const Scaling &c, std::ostream *os)
{
    *os << c.source.width() << "x" << c.source.height() << " in " << c.maxWidth << "x"
        << c.maxHeight;
}

class ShrinkToBounds : public ::testing::TestWithParam<Scaling>
{
};

} // namespace

TEST_P(ShrinkToBounds, FitsTheBoxByTheSmallerRatio)
{
    const Scaling c = GetParam();
    EXPECT_EQ(QVSGraphics::ShrinkSizeToBounds(c.source, c.maxWidth, c.maxHeight), c.expected);

    QImage source(c.source, QImage::Format_RGB32);
    source.fill(Qt::red);
    const QImage scaled = QVSGraphics::ShrinkPictureToBounds(source, c.maxWidth, c.maxHeight);
    if (c.expected.isEmpty()) {
        EXPECT_TRUE(scaled.isNull());
        return;
    }
    EXPECT_EQ(scaled.size(), c.expected);
    EXPECT_EQ(scaled.depth(), 24);
    EXPECT_EQ(scaled.pixelColor(scaled.width() / 2, scaled.height() / 2), QColor(Qt::red));
}

INSTANTIATE_TEST_SUITE_P(Pictures, ShrinkToBounds,
    ::testing::Values(
        // Shrinks by the width, by the height, and by the height on equal ratios.
        Scaling { { 800, 600 }, 434, 141, { 188, 141 } },
        Scaling { { 1024, 768 }, 80, 80, { 80, 60 } }, Scaling { { 100, 100 }, 80, 80, { 80, 80 } },
        // Enlarges a small picture until it touches the box.
        Scaling { { 40, 20 }, 80, 80, { 80, 40 } }, Scaling { { 40, 20 }, 434, 141, { 282, 141 } },
        Scaling { { 80, 80 }, 80, 80, { 80, 80 } },
        // 211.5 pixels are cut to 211; a side times its own ratio is never a hair short.
        Scaling { { 300, 200 }, 434, 141, { 211, 141 } },
        Scaling { { 49, 49 }, 80, 80, { 80, 80 } }, Scaling { { 3, 7 }, 80, 80, { 34, 80 } },
        // A very thin picture keeps a pixel on its thin side.
        Scaling { { 10000, 1 }, 80, 80, { 80, 1 } }, Scaling { { 1, 10000 }, 80, 80, { 1, 80 } },
        // Nothing to scale or nowhere to put it: no picture.
        Scaling { { 0, 0 }, 80, 80, {} }, Scaling { { 0, 10 }, 80, 80, {} },
        Scaling { { 100, 100 }, 0, 80, {} }, Scaling { { 100, 100 }, 80, 0, {} },
        Scaling { { 100, 100 }, -5, 80, {} }));

TEST(ShrinkPictureToBounds, GivesANewPictureWithTransparencyOnWhite)
{
    EXPECT_TRUE(QVSGraphics::ShrinkPictureToBounds(QImage(), 80, 80).isNull());

    QImage source(80, 80, QImage::Format_ARGB32);
    source.fill(Qt::transparent);
    QPainter(&source).fillRect(0, 0, 40, 80, Qt::blue);
    const QImage copy = QVSGraphics::ShrinkPictureToBounds(source, 80, 80);
    ASSERT_EQ(copy.size(), QSize(80, 80));
    EXPECT_NE(copy.constBits(), source.constBits());
    EXPECT_EQ(copy.pixelColor(10, 40), QColor(Qt::blue));
    EXPECT_EQ(copy.pixelColor(70, 40), QColor(Qt::white));
    EXPECT_EQ(source.pixelColor(70, 40).alpha(), 0);
}

TEST(ShrinkPictureToBounds, ReducesALargePictureSmoothly)
{
    // Stripes one pixel wide average to grey; sampling every sixteenth pixel would not.
    QImage stripes(1280, 960, QImage::Format_RGB32);
    for (int x = 0; x < stripes.width(); ++x)
        for (int y = 0; y < stripes.height(); ++y)
            stripes.setPixel(x, y, x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    const QImage thumbnail = QVSGraphics::ShrinkPictureToBounds(stripes, 80, 80);
    ASSERT_EQ(thumbnail.size(), QSize(80, 60));
    const int grey = qGray(thumbnail.pixel(40, 30));
    EXPECT_GT(grey, 64);
    EXPECT_LT(grey, 192);
}
