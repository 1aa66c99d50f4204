#include "mainwindow/qvsgraphics.h"

#include <algorithm>

#include <QPainter>

namespace QVSGraphics {
namespace {

// A smooth reduction reads every pixel of the source, and for a picture of megapixels Qt
// spreads it over the shared thread pool, where it competes with the decoding of the next
// downloads. A picture more than four times the box on both sides is first sampled down to
// four times the box; the smooth reduction of that averages sixteen samples into each pixel
// at a small part of the cost.
constexpr int oversampling = 4;

QImage smoothScaled(const QImage &source, QSize size)
{
    const QSize sampled = size * oversampling;
    if (source.width() <= sampled.width() || source.height() <= sampled.height())
        return source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return source.scaled(sampled, Qt::IgnoreAspectRatio, Qt::FastTransformation)
        .scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

} // namespace

QSize ShrinkSizeToBounds(QSize source, int maxWidth, int maxHeight)
{
    if (source.isEmpty() || maxWidth <= 0 || maxHeight <= 0)
        return {};
    // In whole numbers, so the deciding side is the box's exactly and the other is the true
    // product cut to whole pixels: in doubles a side times its own ratio may fall a hair
    // short. maxWidth / width < maxHeight / height compares as the cross products.
    const qint64 byWidth = qint64(maxWidth) * source.height();
    const qint64 byHeight = qint64(maxHeight) * source.width();
    if (byWidth < byHeight)
        return { maxWidth, std::clamp(int(byWidth / source.width()), 1, maxHeight) };
    return { std::clamp(int(byHeight / source.height()), 1, maxWidth), maxHeight };
}

QImage ShrinkPictureToBounds(const QImage &source, int maxWidth, int maxHeight)
{
    const QSize size = ShrinkSizeToBounds(source.size(), maxWidth, maxHeight);
    if (size.isEmpty())
        return {};
    QImage picture(size, QImage::Format_RGB888);
    if (picture.isNull())
        return {};
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.drawImage(0, 0, smoothScaled(source, size));
    return picture;
}

} // namespace QVSGraphics
