/*
 * Turns a picture's size, once a decoder knows it, into the part to decode and the size to make
 * it.
 */
#include "pictures/picturerequest.h"

#include <algorithm>

QRect PictureRequest::RegionOf(QSize picture) const
{
    const QRect whole(QPoint(), picture);
    if (!myCentre)
        return whole;
    QRect region(QPoint(), mySize.boundedTo(picture));
    region.moveCenter(whole.center());
    return region;
}

QSize PictureRequest::SizeOf(QSize picture) const
{
    return myCentre ? RegionOf(picture).size() : FitWithin(picture, mySize);
}

QSize PictureRequest::FitWithin(QSize size, QSize bound)
{
    if (size.isEmpty() || bound.isEmpty())
        return {};
    if (size.width() <= bound.width() && size.height() <= bound.height())
        return size;
    const QSize fitted = size.scaled(bound, Qt::KeepAspectRatio);
    // A picture of 1000 by 2 within 80 by 80 scales to 80 by 0; the floor of one pixel keeps the
    // result from being empty.
    return { std::max(1, fitted.width()), std::max(1, fitted.height()) };
}
