#include "foundation/tracewindow.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

#include "foundation/qvtracer.h"
#include "foundation/windowlayout.h"
#include "platform/prompts.h"
#include "platform/singleinstance.h"
#include "platform/systemlog.h"

namespace {

const QSize layoutSize(608, 305);
const QString lineEnd = QStringLiteral("\n");
// The maker keeps no public support address for this program yet; a reserved name keeps the
// mail from going to a stranger.
const QByteArray supportAddress = QByteArrayLiteral("support@quorvel.example");

QFont textFont()
{
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(WindowLayout::TextPixels);
    return font;
}

QLabel *makeText(WindowLayout &layout, const char *name, const QRect &rect, const QString &text,
    Qt::Alignment alignment, Qt::Edges anchors)
{
    QLabel *label = layout.StaticText(name, rect, text, alignment, anchors);
    label->setFont(textFont());
    WindowLayout::SetColour(label, QPalette::WindowText, Qt::black);
    return label;
}

} // namespace

TraceWindow::TraceWindow()
{
    SystemLog::Write(1, QStringLiteral("Tambrel crashed"));
    setObjectName(QStringLiteral("TraceWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Major Problem"));
    WindowLayout::SetTextSize(this);
    // The texts and the trace grow with the window; the buttons keep to its bottom right corner.
    WindowLayout layout(this, layoutSize);
    makeTexts(layout);
    makeButtons(layout);
}

TraceWindow::~TraceWindow() = default;

TraceWindow *TraceWindow::Get()
{
    static SingleInstance<TraceWindow> instance;
    if (TraceWindow *window = instance.Existing())
        return window;
    TraceWindow *window = instance.Get();
    window->show();
    return window;
}

void TraceWindow::makeTexts(WindowLayout &layout)
{
    makeText(layout, "StaticText1", { 20, 14, 100, 20 }, QStringLiteral("Reason"), Qt::AlignRight,
        WindowLayout::LeftTop);
    makeText(layout, "StaticText2", { 15, 94, 105, 20 }, QStringLiteral("Technical Details"),
        Qt::AlignRight, WindowLayout::LeftTop);
    ReasonField = makeText(layout, "ReasonField", { 138, 14, 451, 20 }, QStringLiteral("-"),
        Qt::AlignLeft, WindowLayout::LeftTopRight);
    ExplanationField = makeText(layout, "ExplanationField", { 138, 46, 451, 20 },
        QStringLiteral("-"), Qt::AlignLeft, WindowLayout::LeftTopRight);
    layout.Separator("Separator1", { 20, 78, 569, 4 }, WindowLayout::LeftTopRight);
    makeText(layout, "StaticText5", { 20, 46, 100, 20 }, QStringLiteral("Explanation"),
        Qt::AlignRight, WindowLayout::LeftTop);
    TraceField = layout.TextArea(
        "TraceField", { 138, 94, 451, 148 }, Qt::ScrollBarAlwaysOn, WindowLayout::AllEdges);
    TraceField->setReadOnly(true);
    TraceField->setLineWrapMode(QPlainTextEdit::NoWrap);
    TraceField->setFont(textFont());
}

void TraceWindow::makeButtons(WindowLayout &layout)
{
    PrepareButton = layout.PushButton("PrepareButton", { 437, 265, 152, 20 },
        QStringLiteral("Request Support"), WindowLayout::RightBottom);
    PrepareButton->setDefault(true);
    QuitButton = layout.PushButton(
        "PushButton1", { 356, 265, 69, 20 }, QStringLiteral("Quit"), WindowLayout::RightBottom);
    connect(PrepareButton, &QPushButton::clicked, this, &TraceWindow::PrepareButton_Action);
    connect(QuitButton, &QPushButton::clicked, this, &TraceWindow::PushButton1_Action);
}

void TraceWindow::ShowError(const QString &reason, const QString &explanation)
{
    ReasonField->setText(reason);
    ExplanationField->setText(explanation);
    TraceField->setPlainText(QVTracer::GetTrace());
    SystemLog::Write(1, QStringLiteral("Tambrel crashed : Reason ") + ReasonField->text());
    SystemLog::Write(
        1, QStringLiteral("Tambrel crashed : Explanation ") + ExplanationField->text());
    SystemLog::Write(1, QStringLiteral("Tambrel crashed : Trace ") + TraceField->toPlainText());
    show();
    raise();
    activateWindow();
}

void TraceWindow::ShowError(const QString &reason)
{
    SystemLog::Write(1, QStringLiteral("Tambrel crashed : ") + reason);
    ShowError(reason, QString());
}

// Return asks for support and Escape quits, wherever the focus is.
void TraceWindow::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        PrepareButton->click();
        return;
    case Qt::Key_Escape:
        QuitButton->click();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// A new mail to the maker's support with the window's texts; the window stays open.
void TraceWindow::PrepareButton_Action()
{
    QString body = lineEnd + QStringLiteral("Reason : ") + ReasonField->text() + lineEnd
        + QStringLiteral("Explanation : ") + ExplanationField->text() + lineEnd
        + QStringLiteral("Trace : ") + TraceField->toPlainText() + lineEnd;
    // A mail body's line ends are CR LF, those inside the texts as well.
    body.replace(QStringLiteral("\r\n"), lineEnd);
    body.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    body.replace(lineEnd, QStringLiteral("\r\n"));
    // Every byte of a field but the unreserved characters is escaped: a blank becomes %20,
    // and "&", "?" or "#" in a text cannot end its field.
    const QByteArray link = "mailto:" + supportAddress
        + "?subject=" + QUrl::toPercentEncoding(QStringLiteral("Bug Email"))
        + "&body=" + QUrl::toPercentEncoding(body);
    Prompts::Current().ShowURL(QUrl::fromEncoded(link, QUrl::StrictMode));
}

void TraceWindow::PushButton1_Action()
{
    Prompts::Current().Quit(0);
}
