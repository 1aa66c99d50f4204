#pragma once

#include <QRect>
#include <QSize>
#include <QString>

class ControlAnchors;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QWidget;

// Builds a window of the online services from its layout: every control under its layout
// name, at its rectangle, kept at its distance to the edges it is anchored to. Texts are
// 12 pixels high, the size the layout's rectangles are measured for.
class WindowLayout final
{
public:
    // The edges that the controls of these windows keep their distance to.
    static constexpr Qt::Edges LeftTop = Qt::LeftEdge | Qt::TopEdge;
    static constexpr Qt::Edges LeftTopRight = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge;
    static constexpr Qt::Edges RightBottom = Qt::RightEdge | Qt::BottomEdge;
    static constexpr Qt::Edges LeftBottom = Qt::LeftEdge | Qt::BottomEdge;
    static constexpr Qt::Edges LeftRightBottom = Qt::LeftEdge | Qt::RightEdge | Qt::BottomEdge;
    static constexpr Qt::Edges AllEdges
        = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge | Qt::BottomEdge;

    WindowLayout(QWidget *window, QSize layoutSize);

    template <typename Control>
    Control *Place(const char *name, const QRect &rect, Qt::Edges anchors)
    {
        auto *control = new Control(myWindow);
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
    QFrame *Separator(const char *name, const QRect &rect, Qt::Edges anchors);
    // The turning busy indicator; hidden until something is under way.
    QProgressBar *BusyIndicator(const char *name, const QRect &rect, Qt::Edges anchors);

private:
    void place(QWidget *control, const char *name, const QRect &rect, Qt::Edges anchors);

    QWidget *myWindow;
    ControlAnchors *myAnchors;
};
