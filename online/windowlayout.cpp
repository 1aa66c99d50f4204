#include "online/windowlayout.h"

#include <limits>

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include "views/controlanchors.h"

namespace {

void blackOnWhite(QWidget *field)
{
    QPalette colours = field->palette();
    colours.setColor(QPalette::Text, Qt::black);
    colours.setColor(QPalette::Base, Qt::white);
    field->setPalette(colours);
}

} // namespace

WindowLayout::WindowLayout(QWidget *window, QSize layoutSize)
    : myWindow(window)
    , myAnchors(new ControlAnchors(window, layoutSize))
{
    QFont font = window->font();
    font.setPixelSize(12);
    window->setFont(font);
    window->setMinimumSize(64, 64);
    window->setMaximumSize(32000, 32000);
    window->resize(layoutSize);
}

void WindowLayout::place(QWidget *control, const char *name, const QRect &rect, Qt::Edges anchors)
{
    control->setObjectName(QLatin1String(name));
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
    field->setMaxLength(std::numeric_limits<int>::max());
    blackOnWhite(field);
    return field;
}

QPlainTextEdit *WindowLayout::TextArea(
    const char *name, const QRect &rect, Qt::ScrollBarPolicy scrollBar, Qt::Edges anchors)
{
    auto *area = Place<QPlainTextEdit>(name, rect, anchors);
    area->setVerticalScrollBarPolicy(scrollBar);
    blackOnWhite(area);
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
    line->setFrameShape(QFrame::HLine);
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
