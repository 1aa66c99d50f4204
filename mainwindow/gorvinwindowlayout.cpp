#include "mainwindow/gorvinwindowlayout.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "foundation/windowlayout.h"
#include "mainwindow/previewcanvas.h"
#include "mainwindow/qvthumbnailview.h"

namespace {

const QSize contentSize(434, 317);
const QColor currentFileColour(0x24, 0x6A, 0xCF);
const QColor helpTextColour(0x3F, 0x3F, 0x3F);
constexpr int currentFilePixels = 11;
// The status line's row: from where the longest thumbnail count ("1000000 thumbnails") has
// ended, not from the laid-out 204, whose 210 pixels hold the status of a few thousand links
// but not of a million. It may reach up over the preview by one more line of text.
const QRect statusRoom(140, 294, 274, 20);
constexpr int statusRiseOver = 16;

QLabel *placeLabel(
    WindowLayout &layout, const char *name, const QRect &rect, Qt::Edges edges, const QString &text)
{
    auto *label = layout.Place<QLabel>(name, rect, edges);
    label->setText(text);
    return label;
}

} // namespace

// In the layout's order, which is also the order in which the controls lie over each other:
// the file name over the preview, the help text over the preview and the strip.
GorvinWindowLayout::GorvinWindowLayout(QWidget *window)
    : content(new QWidget(window))
{
    WindowLayout::SetWindowLook(content);
    WindowLayout layout(content, contentSize);
    content->setMinimumSize(contentSize);
    makeFieldAndPreview(layout);
    makeStripAndStatus(layout);
    makeSeparatorsAndButton(layout);
}

void GorvinWindowLayout::makeFieldAndPreview(WindowLayout &layout)
{
    URLField = layout.Place<QLineEdit>("URLField", { 51, 11, 287, 22 }, WindowLayout::LeftTopRight);
    WindowLayout::SetBlackOnWhite(URLField);
    placeLabel(
        layout, "StaticText1", { 20, 11, 27, 22 }, WindowLayout::LeftTop, QStringLiteral("URL"));
    MainCanvas
        = layout.Place<PreviewCanvas>("MainCanvas", { 0, 151, 434, 141 }, WindowLayout::AllEdges);
    MainCanvas->setToolTip(QStringLiteral(
        "Media\n\nClick on image to open the media using OS X' Preview application."));
    CurrentFileField = placeLabel(layout, "CurrentFileField", { 11, 264, 185, 28 },
        WindowLayout::LeftBottom, QStringLiteral("-"));
    WindowLayout::SetColour(CurrentFileField, QPalette::WindowText, currentFileColour);
    QFont small = CurrentFileField->font();
    small.setPixelSize(currentFilePixels);
    CurrentFileField->setFont(small);
    // Texts that lie over the canvases leave the clicks to them.
    CurrentFileField->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GorvinWindowLayout::makeStripAndStatus(WindowLayout &layout)
{
    // A status that one line cannot hold goes on two (SetStatus): the last where the one line
    // stands, the first over the preview's corner, as the file name lies over the other.
    NrOfWaitingField
        = placeLabel(layout, "NrOfWaitingField", statusRoom.adjusted(0, -statusRiseOver, 0, 0),
            WindowLayout::LeftRightBottom, QStringLiteral(" "));
    NrOfWaitingField->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    NrOfWaitingField->setWordWrap(true);
    NrOfWaitingField->setAttribute(Qt::WA_TransparentForMouseEvents);
    MainThumbnailCanvas = layout.Place<QVThumbnailView>(
        "MainThumbnailCanvas", { 0, 45, 434, 105 }, WindowLayout::LeftTopRight);
    MainThumbnailCanvas->setToolTip(QStringLiteral("Press mouse button and drag mouse to scroll."));
    HelpPreviewCanvasText = placeLabel(layout, "HelpPreviewCanvasText", { 15, 140, 404, 95 },
        WindowLayout::LeftTopRight,
        QStringLiteral("\n\n\nImage preview\n"
                       "Enter a link and click 'Start!' to retrieve new media files."));
    HelpPreviewCanvasText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    HelpPreviewCanvasText->setWordWrap(true);
    WindowLayout::SetColour(HelpPreviewCanvasText, QPalette::WindowText, helpTextColour);
    HelpPreviewCanvasText->setAttribute(Qt::WA_TransparentForMouseEvents);
    ThumbnailCountField = placeLabel(layout, "ThumbnailCountField", { 10, 294, 169, 20 },
        WindowLayout::LeftBottom, QStringLiteral(" "));
}

void GorvinWindowLayout::SetStatus(const QString &text) const
{
    QString lines = text;
    const qsizetype afterActive = text.indexOf(QLatin1String("; ")) + 2;
    const bool fits = NrOfWaitingField->fontMetrics().horizontalAdvance(text)
        <= NrOfWaitingField->contentsRect().width();
    if (!fits && afterActive >= 2 && afterActive < text.size())
        lines[afterActive - 1] = QLatin1Char('\n');
    NrOfWaitingField->setText(lines);
}

void GorvinWindowLayout::makeSeparatorsAndButton(WindowLayout &layout)
{
    layout.Separator("Separator1", { 0, 41, 434, 4 }, WindowLayout::LeftTopRight);
    layout.Separator("Separator2", { 0, 150, 434, 1 }, WindowLayout::LeftTopRight);
    StartBevellButton = layout.PushButton(
        "StartBevellButton", { 354, 11, 60, 22 }, QStringLiteral("Start"), WindowLayout::TopRight);
    StartBevellButton->setEnabled(false);
}
