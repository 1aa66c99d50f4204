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
// How far the status line may reach up over the preview: room for two more lines of text.
constexpr int statusRiseOver = 2 * 15;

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
    // One line of 210 pixels holds the status of a few thousand links, not of a million: a
    // longer status wraps, its last line where the one line stands, and the lines above it
    // lie over the preview's corner, as the file name lies over the other.
    NrOfWaitingField = placeLabel(layout, "NrOfWaitingField",
        { 204, 294 - statusRiseOver, 210, 20 + statusRiseOver }, WindowLayout::LeftRightBottom,
        QStringLiteral(" "));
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

void GorvinWindowLayout::makeSeparatorsAndButton(WindowLayout &layout)
{
    layout.Separator("Separator1", { 0, 41, 434, 4 }, WindowLayout::LeftTopRight);
    layout.Separator("Separator2", { 0, 150, 434, 1 }, WindowLayout::LeftTopRight);
    StartBevellButton = layout.PushButton(
        "StartBevellButton", { 354, 11, 60, 22 }, QStringLiteral("Start"), WindowLayout::TopRight);
    StartBevellButton->setEnabled(false);
}
