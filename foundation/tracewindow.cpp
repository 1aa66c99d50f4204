#include "foundation/tracewindow.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>

#include "foundation/qvtracer.h"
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
    font.setPixelSize(12);
    return font;
}

template <typename Control> Control *make(QWidget *window, const char *name, const QRect &rect)
{
    auto *control = new Control(window);
    control->setObjectName(QLatin1String(name));
    control->setGeometry(rect);
    return control;
}

QLabel *makeText(QWidget *window, const char *name, const QRect &rect, const QString &text,
    Qt::Alignment alignment)
{
    auto *label = make<QLabel>(window, name, rect);
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
    label->setAlignment(alignment | Qt::AlignVCenter);
    label->setFont(textFont());
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, Qt::black);
    label->setPalette(colours);
    return label;
}

} // namespace

TraceWindow::TraceWindow()
{
    SystemLog::Write(1, QStringLiteral("Tambrel crashed"));
    setObjectName(QStringLiteral("TraceWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Major Problem"));
    QFont font = this->font();
    font.setPixelSize(12);
    setFont(font);
    makeTexts();
    makeButtons();
    setMinimumSize(64, 64);
    setMaximumSize(32000, 32000);
    resize(layoutSize);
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

void TraceWindow::makeTexts()
{
    makeText(this, "StaticText1", { 20, 14, 100, 20 }, QStringLiteral("Reason"), Qt::AlignRight);
    makeText(this, "StaticText2", { 15, 94, 105, 20 }, QStringLiteral("Technical Details"),
        Qt::AlignRight);
    ReasonField
        = makeText(this, "ReasonField", { 138, 14, 451, 20 }, QStringLiteral("-"), Qt::AlignLeft);
    ExplanationField = makeText(
        this, "ExplanationField", { 138, 46, 451, 20 }, QStringLiteral("-"), Qt::AlignLeft);
    Separator1 = make<QFrame>(this, "Separator1", { 20, 78, 569, 4 });
    Separator1->setFrameShape(QFrame::HLine);
    Separator1->setFrameShadow(QFrame::Sunken);
    makeText(
        this, "StaticText5", { 20, 46, 100, 20 }, QStringLiteral("Explanation"), Qt::AlignRight);
    TraceField = make<QPlainTextEdit>(this, "TraceField", { 138, 94, 451, 148 });
    TraceField->setReadOnly(true);
    TraceField->setLineWrapMode(QPlainTextEdit::NoWrap);
    TraceField->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    TraceField->setFont(textFont());
    QPalette colours = TraceField->palette();
    colours.setColor(QPalette::Text, Qt::black);
    colours.setColor(QPalette::Base, Qt::white);
    TraceField->setPalette(colours);
}

void TraceWindow::makeButtons()
{
    PrepareButton = make<QPushButton>(this, "PrepareButton", { 437, 265, 152, 20 });
    PrepareButton->setText(QStringLiteral("Request Support"));
    PrepareButton->setDefault(true);
    PushButton1 = make<QPushButton>(this, "PushButton1", { 356, 265, 69, 20 });
    PushButton1->setText(QStringLiteral("Quit"));
    connect(PrepareButton, &QPushButton::clicked, this, &TraceWindow::PrepareButton_Action);
    connect(PushButton1, &QPushButton::clicked, this, &TraceWindow::PushButton1_Action);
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
        PushButton1->click();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

// The texts and the trace grow with the window; the buttons keep to its bottom right corner.
void TraceWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const QSize growth = size() - layoutSize;
    ReasonField->setGeometry(138, 14, 451 + growth.width(), 20);
    ExplanationField->setGeometry(138, 46, 451 + growth.width(), 20);
    Separator1->setGeometry(20, 78, 569 + growth.width(), 4);
    TraceField->setGeometry(138, 94, 451 + growth.width(), 148 + growth.height());
    PrepareButton->move(437 + growth.width(), 265 + growth.height());
    PushButton1->move(356 + growth.width(), 265 + growth.height());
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
