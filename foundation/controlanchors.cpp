#include "foundation/controlanchors.h"

#include <QEvent>
#include <QWidget>

namespace {

struct Span
{
    int start;
    int length;
};

// One axis: growth is how much larger the container is than in the layout.
Span anchoredSpan(Span span, int growth, bool nearEdge, bool farEdge)
{
    if (nearEdge && farEdge)
        return { span.start, span.length + growth };
    if (farEdge)
        return { span.start + growth, span.length };
    return span;
}

} // namespace

ControlAnchors::ControlAnchors(QWidget *container, QSize layoutSize)
    : QObject(container)
    , myContainer(container)
    , myLayoutSize(layoutSize)
{
    container->installEventFilter(this);
}

void ControlAnchors::Place(QWidget *control, const QRect &rect, Qt::Edges anchors)
{
    myControls.append({ control, rect, anchors });
    apply(myControls.constLast());
}

bool ControlAnchors::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == myContainer && event->type() == QEvent::Resize) {
        for (const Anchored &anchored : std::as_const(myControls))
            apply(anchored);
    }
    return QObject::eventFilter(watched, event);
}

void ControlAnchors::apply(const Anchored &anchored) const
{
    if (!anchored.control)
        return;
    const QSize growth = myContainer->size() - myLayoutSize;
    const QRect &rect = anchored.rect;
    const Span x = anchoredSpan({ rect.x(), rect.width() }, growth.width(),
        anchored.anchors.testFlag(Qt::LeftEdge), anchored.anchors.testFlag(Qt::RightEdge));
    const Span y = anchoredSpan({ rect.y(), rect.height() }, growth.height(),
        anchored.anchors.testFlag(Qt::TopEdge), anchored.anchors.testFlag(Qt::BottomEdge));
    anchored.control->setGeometry(x.start, y.start, x.length, y.length);
}
