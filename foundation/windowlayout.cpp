#include "foundation/windowlayout.h"

#include <limits>

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include "foundation/controlanchors.h"

void WindowLayout::SetColour(QWidget *widget, QPalette::ColorRole role, const QColor &colour)
{
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

void WindowLayout::SetBlackOnWhite(QWidget *field)
{
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::Base, Qt::white);
    field->setPalette(palette);
}

void WindowLayout::SetBackground(QWidget *widget)
{
    SetColour(widget, QPalette::Window, Background);
    widget->setAutoFillBackground(true);
}

void WindowLayout::SetTextSize(QWidget *widget)
{
    QFont font = widget->font();
    font.setPixelSize(TextPixels);
    widget->setFont(font);
}

void WindowLayout::SetWindowLook(QWidget *widget)
{
    SetBackground(widget);
    SetTextSize(widget);
}

WindowLayout::WindowLayout(QWidget *container, QSize layoutSize)
    : myContainer(container)
    , myAnchors(new ControlAnchors(container, layoutSize))
{
    container->setMinimumSize(64, 64);
    container->setMaximumSize(32000, 32000);
    container->resize(layoutSize);
}

void WindowLayout::place(QWidget *control, const char *name, const QRect &rect, Qt::Edges anchors)
{
    control->setObjectName(QLatin1String(name));
    // Qt's fields cut a text at 32767 characters; a stored link or comment may be longer,
    // and one edit would store the cut text.
    if (auto *field = qobject_cast<QLineEdit *>(control))
        field->setMaxLength(std::numeric_limits<int>::max());
    myAnchors->Place(control, rect, anchors);
}

QLabel *WindowLayout::StaticText(const char *name, const QRect &rect, const QString &text,
    Qt::Alignment alignment, Qt::Edges anchors)
{
    auto *label = Place<QLabel>(name, rect, anchors);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setAlignment(alignment | Qt::AlignVCenter);
    return label;
}

QLineEdit *WindowLayout::EditField(const char *name, const QRect &rect, Qt::Edges anchors)
{
    auto *field = Place<QLineEdit>(name, rect, anchors);
    SetBlackOnWhite(field);
    return field;
}

QPlainTextEdit *WindowLayout::TextArea(
    const char *name, const QRect &rect, Qt::ScrollBarPolicy scrollBar, Qt::Edges anchors)
{
    auto *area = Place<QPlainTextEdit>(name, rect, anchors);
    area->setVerticalScrollBarPolicy(scrollBar);
    SetBlackOnWhite(area);
    return area;
}

QPushButton *WindowLayout::PushButton(
    const char *name, const QRect &rect, const QString &caption, Qt::Edges anchors)
{
    auto *button = Place<QPushButton>(name, rect, anchors);
    button->setText(caption);
    // Return presses the default button only, whichever button has the focus.
    button->setAutoDefault(false);
    return button;
}

QFrame *WindowLayout::Separator(const char *name, const QRect &rect, Qt::Edges anchors)
{
    auto *line = Place<QFrame>(name, rect, anchors);
    line->setFrameShape(rect.height() > rect.width() ? QFrame::VLine : QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QProgressBar *WindowLayout::BusyIndicator(const char *name, const QRect &rect, Qt::Edges anchors)
{
    auto *indicator = Place<QProgressBar>(name, rect, anchors);
    indicator->setRange(0, 0);
    indicator->setTextVisible(false);
    indicator->hide();
    return indicator;
}
