#pragma once

#include <QImage>
#include <QSize>

// Scaled copies of pictures that fit a box and keep their proportions.
namespace QVSGraphics {

// The size of a picture of the source size scaled by the smaller of the two ratios of the
// box to the source: the side that decides is the box's, the other is cut to whole pixels
// but never below one. An empty size when the source or the box has no area.
QSize ShrinkSizeToBounds(QSize source, int maxWidth, int maxHeight);

// A new 24-bit picture of that size (which also enlarges a smaller picture), with
// transparent parts on white; a null picture when the size is empty or the picture cannot
// be made.
QImage ShrinkPictureToBounds(const QImage &source, int maxWidth, int maxHeight);

} // namespace QVSGraphics
