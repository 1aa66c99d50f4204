#pragma once

#include <type_traits>

#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QRect>
#include <QSize>
#include <QString>

class ControlAnchors;
class QFrame;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QWidget;

// Builds a window, or the content widget of a window, from its layout: every control under
// its layout name, at its rectangle, kept at its distances to the edges that it is anchored
// to; an edit field takes a text of any length. The static part is the look that the
// program's own windows share.
class WindowLayout final
{
public:
    // The edges that a control keeps its distances to.
    static constexpr Qt::Edges LeftTop = Qt::LeftEdge | Qt::TopEdge;
    static constexpr Qt::Edges TopRight = Qt::TopEdge | Qt::RightEdge;
    static constexpr Qt::Edges LeftRight = Qt::LeftEdge | Qt::RightEdge;
    static constexpr Qt::Edges LeftTopRight = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge;
    static constexpr Qt::Edges LeftTopBottom = Qt::LeftEdge | Qt::TopEdge | Qt::BottomEdge;
    static constexpr Qt::Edges LeftBottom = Qt::LeftEdge | Qt::BottomEdge;
    static constexpr Qt::Edges RightBottom = Qt::RightEdge | Qt::BottomEdge;
    static constexpr Qt::Edges LeftRightBottom = Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge;
    static constexpr Qt::Edges AllEdges
        = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge;

    // The background of the program's own windows, and the size of their texts in the
    // layout's pixels: the size that the layout's rectangles are measured for.
    static constexpr QColor Background { 0xE3, 0xE3, 0xE3 };
    static constexpr int TextPixels = 12;

    static void SetColour(QWidget *widget, QPalette::ColorRole role, const QColor &colour);
    // Black text on white, as the layout's fields have it.
    static void SetBlackOnWhite(QWidget *field);
    static void SetBackground(QWidget *widget);
    static void SetTextSize(QWidget *widget);
    // The background and the text size together.
    static void SetWindowLook(QWidget *widget);

    // Resizes the container to its layout size, which the rectangles refer to.
    WindowLayout(QWidget *container, QSize layoutSize);

    template <typename Control>
    Control *Place(const char *name, const QRect &rect, Qt::Edges anchors)
    {
        auto *control = new Control(myContainer);
        // Labels show links, file names and pages' texts from elsewhere: as plain text, so
        // that markup in them is never drawn or followed.
        if constexpr (std::is_base_of_v<QLabel, Control>)
            control->setTextFormat(Qt::PlainText);
        place(control, name, rect, anchors);
        return control;
    }

    // A static text: plain text only, so a text from elsewhere never turns into markup.
    QLabel *StaticText(const char *name, const QRect &rect, const QString &text,
        Qt::Alignment alignment, Qt::Edges anchors);
    // A single-line edit field, black on white, with no length limit.
    QLineEdit *EditField(const char *name, const QRect &rect, Qt::Edges anchors);
    // A multi-line plain-text field, black on white.
    QPlainTextEdit *TextArea(
        const char *name, const QRect &rect, Qt::ScrollBarPolicy scrollBar, Qt::Edges anchors);
    QPushButton *PushButton(
        const char *name, const QRect &rect, const QString &caption, Qt::Edges anchors);
    // A sunken line along the longer side of its rectangle.
    QFrame *Separator(const char *name, const QRect &rect, Qt::Edges anchors);
    // The turning busy indicator; hidden until something is under way.
    QProgressBar *BusyIndicator(const char *name, const QRect &rect, Qt::Edges anchors);

private:
    void place(QWidget *control, const char *name, const QRect &rect, Qt::Edges anchors);

    QWidget *myContainer;
    ControlAnchors *myAnchors;
};
