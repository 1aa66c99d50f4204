#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>

class QWidget;

// Places controls at the rectangles of a window's layout and keeps their distances to the
// edges that each is anchored to while the container is resized: a control anchored to two
// opposite edges grows with the container, one anchored only to the right or the bottom
// edge moves with it, and any other keeps its place on that axis.
class ControlAnchors final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ControlAnchors)

public:
    // The rectangles refer to the container at its layout size.
    ControlAnchors(QWidget *container, QSize layoutSize);

    void Place(QWidget *control, const QRect &rect, Qt::Edges anchors);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Anchored
    {
        QPointer<QWidget> control;
        QRect rect;
        Qt::Edges anchors;
    };

    void apply(const Anchored &anchored) const;

    QWidget *myContainer;
    QSize myLayoutSize;
    QList<Anchored> myControls;
};
