#pragma once

#include <QImage>
#include <QWidget>

class FrameUpdate;

// The preview of a main window: a light ground with a grey frame, and the picture on show
// at its own size, centred and framed (a picture larger than the canvas is cut at its
// edges). A picture to be fitted to the canvas is fitted once, when it is first painted or
// asked for: pictures may arrive by the hundred a second, and only those that come to be
// shown are worth scaling. For the same reason the canvas repaints at most once a frame.
class PreviewCanvas final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreviewCanvas)

public:
    explicit PreviewCanvas(QWidget *parent = nullptr);
    ~PreviewCanvas() override;

    // The picture on show.
    const QImage &Picture() const;
    // Shows the picture, fitted to the canvas by QVSGraphics::ShrinkPictureToBounds when fit
    // is set.
    void SetPicture(QImage picture, bool fit);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Where a picture of that size sits in the canvas: centred.
    QPoint PictureOrigin(QSize picture) const;

    FrameUpdate *myRepaint;
    mutable QImage myPicture;
    mutable bool myFitPending = false;
};
