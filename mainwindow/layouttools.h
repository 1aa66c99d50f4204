#pragma once

#include <QColor>
#include <QPalette>
#include <QRect>
#include <QWidget>

#include "views/controlanchors.h"

// What the windows of this folder use to lay out their controls.
namespace LayoutTools {

// The background of the program's own windows, and the size of their texts in the layout's
// pixels.
inline const QColor WindowBackground(0xE3, 0xE3, 0xE3);
constexpr int FontPixels = 12;

// The window edges that a control keeps its distances to.
constexpr Qt::Edges All = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge;
constexpr Qt::Edges LeftTop = Qt::LeftEdge | Qt::TopEdge;
constexpr Qt::Edges LeftTopRight = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge;
constexpr Qt::Edges LeftBottom = Qt::LeftEdge | Qt::BottomEdge;
constexpr Qt::Edges RightBottom = Qt::RightEdge | Qt::BottomEdge;
constexpr Qt::Edges LeftRightBottom = Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge;

// Makes a control of a window's layout in the container, named as in the layout, at its
// rectangle, kept by the container's anchors at its distances to the anchored edges.
template <typename Control>
Control *PlaceControl(ControlAnchors &anchors, QWidget *container, const char *name,
    const QRect &rect, Qt::Edges edges)
{
    auto *control = new Control(container);
    control->setObjectName(QLatin1String(name));
    anchors.Place(control, rect, edges);
    return control;
}

inline void SetColour(QWidget *control, QPalette::ColorRole role, const QColor &colour)
{
    QPalette palette = control->palette();
    palette.setColor(role, colour);
    control->setPalette(palette);
}

// Gives a window or its content the windows' background and text size.
inline void SetWindowLook(QWidget *widget)
{
    SetColour(widget, QPalette::Window, WindowBackground);
    widget->setAutoFillBackground(true);
    QFont font = widget->font();
    font.setPixelSize(FontPixels);
    widget->setFont(font);
}

} // namespace LayoutTools
