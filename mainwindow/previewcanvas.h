#pragma once

#include <QImage>
#include <QWidget>

// The preview of a main window: a light ground with a grey frame, and the picture on show
// at its own size, centred and framed (a picture larger than the canvas is cut at its
// edges).
class PreviewCanvas final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PreviewCanvas)

public:
    explicit PreviewCanvas(QWidget *parent = nullptr);
    ~PreviewCanvas() override;

    const QImage &Picture() const { return myPicture; }
    void SetPicture(QImage picture);

    // Where a picture of that size sits in the canvas.
    QPoint PictureOrigin(QSize picture) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage myPicture;
};
