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

TEST(ShrinkPictureToBounds, ReducesALargePictureInPlaceAndSmoothly)
{
    // Across the picture the grey goes from 64 to 192 under coarse noise of up to 60 either
    // way; each thumbnail pixel keeps the grey of its place, the noise averaged away (a
    // pixel taken from one spot of the source would miss it by up to 60).
    QImage gradient(2400, 1200, QImage::Format_RGB32);
    for (int y = 0; y < gradient.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(gradient.scanLine(y));
        for (int x = 0; x < gradient.width(); ++x) {
            const quint32 hash = (quint32(x) * 7919u + quint32(y) * 104729u) * 2654435761u;
            const int grey = 64 + 128 * x / gradient.width() + int((hash >> 16) % 121) - 60;
            line[x] = qRgb(grey, grey, grey);
        }
    }
    const QImage thumbnail = QVSGraphics::ShrinkPictureToBounds(gradient, 80, 80);
    ASSERT_EQ(thumbnail.size(), QSize(80, 40));
    for (int x = 0; x < 80; ++x) {
        const double expected = 64 + 128.0 * (x + 0.5) / 80;
        for (int y = 0; y < 40; y += 3)
            EXPECT_NEAR(qGray(thumbnail.pixel(x, y)), expected, 30) << x << "," << y;
    }
}
