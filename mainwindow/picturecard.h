#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>

// What a preview or a thumbnail shows of a picture that could not be decoded within the
// memory budget: a card with the picture's format and size.
namespace PictureCard {

// A card of the picture's proportions within the bound, large enough for its two lines.
QImage Draw(QSize pictureSize, const QByteArray &format, QSize bound);

} // namespace PictureCard
