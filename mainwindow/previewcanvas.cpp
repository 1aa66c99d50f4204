#include "mainwindow/previewcanvas.h"

#include <QPainter>

#include "mainwindow/frameupdate.h"
#include "mainwindow/qvsgraphics.h"

namespace {

const QColor ground(0xFA, 0xFA, 0xFA);
const QColor frame(0xAA, 0xAA, 0xAA);

// The outline of a rectangle along its outermost pixels.
void outline(QPainter &painter, const QRect &rect)
{
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
}

} // namespace

PreviewCanvas::PreviewCanvas(QWidget *parent)
    : QWidget(parent)
    , myRepaint(new FrameUpdate(this))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

PreviewCanvas::~PreviewCanvas() = default;

const QImage &PreviewCanvas::Picture() const
{
    if (myFitPending) {
        myFitPending = false;
        myPicture = QVSGraphics::ShrinkPictureToBounds(myPicture, width(), height());
    }
    return myPicture;
}

void PreviewCanvas::SetPicture(QImage picture, bool fit)
{
    myPicture = std::move(picture);
    myFitPending = fit;
    myRepaint->Request();
}

QPoint PreviewCanvas::PictureOrigin(QSize picture) const
{
    return { int(width() / 2.0 - picture.width() / 2.0),
        int(height() / 2.0 - picture.height() / 2.0) };
}

void PreviewCanvas::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), ground);
    painter.setPen(frame);
    painter.setBrush(Qt::NoBrush);
    if (const QImage &picture = Picture(); !picture.isNull()) {
        const QPoint origin = PictureOrigin(picture.size());
        painter.drawImage(origin, picture);
        outline(painter, QRect(origin, picture.size()));
    }
    outline(painter, rect());
}
