#include "online/checkversionwindow.h"

#include <utility>

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>

#include "foundation/appversion.h"
#include "foundation/makerserver.h"
#include "foundation/windowlayout.h"
#include "online/macpadversionchecksocket.h"
#include "platform/prompts.h"
#include "platform/singleinstance.h"
#include "platform/unhandledfailure.h"

namespace {

// The link in a text when it is one the browser may open: http or https with a host. The
// version list names these links, so a file, a program's scheme or anything else is refused.
QUrl webLink(const QString &text)
{
    const QUrl url(text);
    const bool web
        = url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
    return web && url.isValid() && !url.host().isEmpty() ? url : QUrl();
}

// What the window shows of the list is bounded. The list may come from anyone on the path,
// and laying out a long text without a break costs time that grows with the square of its
// length, all of it on the window's thread. Real notes, versions and links are far shorter.
constexpr qsizetype shownNotesLength = 4000;
constexpr qsizetype shownVersionLength = 200;
constexpr qsizetype longestLink = 8192;

// The text, or its beginning and an ellipsis when it is longer.
QString shortened(const QString &text, qsizetype length)
{
    if (text.size() <= length)
        return text;
    if (text.at(length - 1).isHighSurrogate())
        --length;
    return text.first(length) + QChar(0x2026);
}

// A cut link would open the wrong page, so one too long to be real is not offered at all.
QString offeredLink(const QString &link)
{
    return link.size() <= longestLink ? link : QString();
}

// Whether the label shows the text whole, wrapped at its words as the label wraps it.
bool showsWhole(const QLabel &label, const QString &text)
{
    const QRect room = label.contentsRect();
    const int flags = int(label.alignment()) | (label.wordWrap() ? Qt::TextWordWrap : 0);
    return room.contains(label.fontMetrics().boundingRect(room, flags, text));
}

// The text with `length` characters of the word at [start, end) kept, half from each end,
// and an ellipsis for the rest; a character made of two code units is never split.
QString shortenedWord(const QString &text, qsizetype start, qsizetype end, qsizetype length)
{
    qsizetype head = start + (length + 1) / 2;
    qsizetype tail = end - length / 2;
    if (head > start && text.at(head - 1).isHighSurrogate())
        --head;
    if (tail < end && text.at(tail).isLowSurrogate())
        ++tail;
    return text.first(head) + QChar(0x2026) + text.sliced(tail);
}

// Where the text's longest run of characters without a blank begins and ends.
std::pair<qsizetype, qsizetype> longestWord(const QString &text)
{
    std::pair<qsizetype, qsizetype> longest { 0, 0 };
    for (qsizetype at = 0; at <= text.size();) {
        qsizetype end = text.indexOf(QLatin1Char(' '), at);
        if (end < 0)
            end = text.size();
        if (end - at > longest.second - longest.first)
            longest = { at, end };
        at = end + 1;
    }
    return longest;
}

// The text as the label can show it whole. A text too long for it, such as a message that
// quotes a long link, loses characters from the middle of its longest word (the link), as
// few as it takes, so that how the word begins and ends still shows.
QString fittedText(const QLabel &label, const QString &text)
{
    if (showsWhole(label, text))
        return text;
    const auto [start, end] = longestWord(text);
    qsizetype kept = 0;
    qsizetype tooLong = end - start;
    while (tooLong - kept > 1) {
        const qsizetype middle = (kept + tooLong) / 2;
        if (showsWhole(label, shortenedWord(text, start, end, middle)))
            kept = middle;
        else
            tooLong = middle;
    }
    return shortenedWord(text, start, end, kept);
}

QFont bold(QFont font)
{
    font.setBold(true);
    return font;
}

template <typename Slot> void onClick(QPushButton *button, QObject *receiver, Slot slot)
{
    QObject::connect(button, &QPushButton::clicked, receiver, [slot] { RunGuarded(slot); });
}

} // namespace

CheckVersionWindow::CheckVersionWindow()
    : versionSocket(new MacPADVersionCheckSocket(this))
{
    setObjectName(QStringLiteral("CheckVersionWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Update Check"));
    WindowLayout::SetWindowLook(this);
    versionSocket->setObjectName(QStringLiteral("versionSocket"));
    WindowLayout layout(this, QSize(429, 296));
    makeResultControls(layout);
    makeLinkControls(layout);
    makeVersionControls(layout);
    // Taller than the layout, as the window has always been: it opens at this height.
    setMinimumSize(429, 326);
    connect(versionSocket, &MacPADVersionCheckSocket::Finished, this,
        [this] { RunGuarded([this] { versionSocket_Finished(); }); });
    onClick(CheckButton, this, [this] { PushButton1_Action(); });
    onClick(OpenDownloadButton, this, [this] { OpenDownloadButton_Action(); });
    onClick(OpenInfoPageButton, this, [this] { OpenInfoPageButton_Action(); });
}

CheckVersionWindow::~CheckVersionWindow() = default;

CheckVersionWindow *CheckVersionWindow::Get()
{
    static SingleInstance<CheckVersionWindow> instance;
    return instance.Get();
}

void CheckVersionWindow::makeResultControls(WindowLayout &layout)
{
    layout.StaticText("StaticText1", { 37, 60, 89, 20 }, QStringLiteral("Avail. Version"),
        Qt::AlignRight, WindowLayout::LeftTop);
    layout.StaticText("StaticText2", { 15, 92, 111, 20 }, QStringLiteral("Details"), Qt::AlignRight,
        WindowLayout::LeftTop);
    ReleaseNotesField = layout.TextArea(
        "ReleaseNotesField", { 138, 92, 265, 142 }, Qt::ScrollBarAlwaysOff, WindowLayout::AllEdges);
    ReleaseNotesField->setReadOnly(true);
    ReleaseNotesField->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CheckButton = layout.PushButton(
        "PushButton1", { 335, 14, 69, 20 }, QStringLiteral("Check"), WindowLayout::TopRight);
    CheckButton->setDefault(true);
    CheckButton->setToolTip(QStringLiteral(
        "Check for updates.\n\nThis operation requires an active internet connection."));
    ProgressIndicator
        = layout.BusyIndicator("ProgressIndicator", { 14, 259, 16, 16 }, WindowLayout::LeftBottom);
}

void CheckVersionWindow::makeLinkControls(WindowLayout &layout)
{
    productURLText = layout.EditField("productURLText", { 9, 189, 175, 20 }, WindowLayout::LeftTop);
    downloadURLText
        = layout.EditField("downloadURLText", { 9, 214, 175, 20 }, WindowLayout::LeftTop);
    for (QLineEdit *holder : { productURLText, downloadURLText }) {
        holder->setText(QStringLiteral(" "));
        holder->setReadOnly(true);
        holder->hide();
    }
    OpenDownloadButton = layout.PushButton("OpenDownloadButton", { 257, 259, 147, 22 },
        QStringLiteral("Download Application"), WindowLayout::RightBottom);
    OpenDownloadButton->setEnabled(false);
    OpenInfoPageButton = layout.PushButton("OpenInfoPageButton", { 106, 259, 139, 22 },
        QStringLiteral("Open WebPage"), WindowLayout::RightBottom);
    OpenInfoPageButton->setEnabled(false);
    layout.Separator("Separator1", { 14, 44, 401, 4 }, WindowLayout::LeftTopRight);
}

void CheckVersionWindow::makeVersionControls(WindowLayout &layout)
{
    VersionText = layout.EditField("VersionText", { 138, 60, 265, 20 }, WindowLayout::LeftTopRight);
    VersionText->setText(QStringLiteral(" "));
    VersionText->setReadOnly(true);
    VersionField = layout.StaticText("VersionField", { 138, 14, 34, 20 },
        AppVersion::ShortVersion(), Qt::AlignLeft, WindowLayout::LeftTop);
    VersionField->setFont(bold(VersionField->font()));
    layout.StaticText("StaticText5", { 15, 14, 111, 20 }, QStringLiteral("Installed Version"),
        Qt::AlignRight, WindowLayout::LeftTop);
    // Between the installed version and "Check", over the full height above the line: the
    // longest outcomes take three lines there.
    MessageField = layout.StaticText("MessageField", { 180, 2, 147, 42 }, QStringLiteral(" "),
        Qt::AlignRight, WindowLayout::LeftTopRight);
    MessageField->setFont(bold(MessageField->font()));
    MessageField->setWordWrap(true);
    layout.Separator("Separator2", { 15, 246, 389, 4 }, WindowLayout::LeftRightBottom);
}

void CheckVersionWindow::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && CheckButton->isEnabled())
        CheckButton->click();
    else
        QWidget::keyPressEvent(event);
}

// A refused server setting is told at once; no other host is asked in its place.
void CheckVersionWindow::PushButton1_Action()
{
    const QString refused = MakerServer::SettingError();
    if (!refused.isEmpty()) {
        showMessage(refused);
        return;
    }
    ProgressIndicator->show();
    const QUrl link = MakerServer::Link(QStringLiteral("/downloads/Harrowin.plist"));
    versionSocket->CheckVersion(link, VersionField->text());
}

// Only the first download link of the list is offered.
void CheckVersionWindow::versionSocket_Finished()
{
    ProgressIndicator->hide();
    ReleaseNotesField->setPlainText(shortened(versionSocket->ReleaseNotes(), shownNotesLength));
    VersionText->setText(shortened(versionSocket->NewVersion(), shownVersionLength));
    productURLText->setText(offeredLink(versionSocket->ProductPageURL()));
    downloadURLText->setText(offeredLink(versionSocket->DownloadURL(0)));
    OpenDownloadButton->setEnabled(!webLink(downloadURLText->text()).isEmpty());
    OpenInfoPageButton->setEnabled(!webLink(productURLText->text()).isEmpty());
    showMessage(versionSocket->ErrorMessage());
}

// The whole message is the field's help tag when the field shows it shortened.
void CheckVersionWindow::showMessage(const QString &message)
{
    const QString shown = fittedText(*MessageField, message);
    MessageField->setText(shown);
    MessageField->setToolTip(shown == message ? QString() : message);
}

void CheckVersionWindow::OpenDownloadButton_Action()
{
    const QUrl link = webLink(downloadURLText->text());
    if (!link.isEmpty())
        Prompts::Current().ShowURL(link);
}

void CheckVersionWindow::OpenInfoPageButton_Action()
{
    const QUrl link = webLink(productURLText->text());
    if (!link.isEmpty())
        Prompts::Current().ShowURL(link);
}
