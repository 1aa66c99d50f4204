#pragma once

#include <QRect>
#include <QSize>

// What a decode is to make of a picture: the whole of it fitted within a bound (never
// enlarged), or its middle at its own size, as much of it as a canvas of that size shows.
class PictureRequest final
{
public:
    static PictureRequest Fitted(QSize bound) { return { bound, false }; }
    static PictureRequest Centre(QSize canvas) { return { canvas, true }; }

    bool IsCentre() const { return myCentre; }
    // The bound, or the canvas.
    QSize Size() const { return mySize; }
    // The part of a picture of that size that is decoded.
    QRect RegionOf(QSize picture) const;
    // The size that the region is made at.
    QSize SizeOf(QSize picture) const;

    // The size fitting within the bound with the proportions of size, never larger than size.
    static QSize FitWithin(QSize size, QSize bound);

private:
    PictureRequest(QSize size, bool centre)
        : mySize(size)
        , myCentre(centre)
    { }

    QSize mySize;
    bool myCentre;
};
