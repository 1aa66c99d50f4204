#include "mainwindow/qvsgraphics.h"

#include <algorithm>

#include <QPainter>

namespace QVSGraphics {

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
    painter.drawImage(0, 0, source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    return picture;
}

} // namespace QVSGraphics
