#include "mainwindow/picturecard.h"

#include <algorithm>

#include <QColor>
#include <QFont>
#include <QPainter>

namespace {

const QColor face(0xD8, 0xD8, 0xD8);
const QColor edge(0x99, 0x99, 0x99);
const QColor ink(0x33, 0x33, 0x33);
// Room for two short lines of text at the smallest size that reads.
constexpr QSize smallest(64, 40);

QSize cardSize(QSize picture, QSize bound)
{
    QSize size = picture.isValid() && !picture.isEmpty()
        ? picture.scaled(bound, Qt::KeepAspectRatio)
        : bound;
    return size.expandedTo(smallest).boundedTo(bound);
}

QString caption(QSize picture, const QByteArray &format)
{
    const QString name
        = format.isEmpty() ? QStringLiteral("Picture") : QString::fromLatin1(format.toUpper());
    if (!picture.isValid())
        return name;
    return name + QLatin1Char('\n') + QString::number(picture.width()) + QStringLiteral(" \u00d7 ")
        + QString::number(picture.height());
}

} // namespace

namespace PictureCard {

QImage Draw(QSize pictureSize, const QByteArray &format, QSize bound)
{
    const QSize size = cardSize(pictureSize, bound);
    if (size.isEmpty())
        return {};
    QImage card(size, QImage::Format_RGB32);
    card.fill(face);
    QPainter painter(&card);
    painter.setPen(edge);
    painter.drawRect(card.rect().adjusted(0, 0, -1, -1));
    QFont font = painter.font();
    font.setPixelSize(std::clamp(size.height() / 8, 9, 24));
    painter.setFont(font);
    painter.setPen(ink);
    painter.drawText(card.rect(), Qt::AlignCenter, caption(pictureSize, format));
    return card;
}

} // namespace PictureCard
