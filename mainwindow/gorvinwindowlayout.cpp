#include "mainwindow/gorvinwindowlayout.h"

#include <utility>

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "mainwindow/layouttools.h"
#include "mainwindow/previewcanvas.h"
#include "mainwindow/qvthumbnailview.h"
#include "views/controlanchors.h"

using namespace LayoutTools;

namespace {

const QSize contentSize(434, 317);
const QColor currentFileColour(0x24, 0x6A, 0xCF);
const QColor helpTextColour(0x3F, 0x3F, 0x3F);
constexpr int currentFilePixels = 11;

QWidget *makeContent(QWidget *window)
{
    auto *content = new QWidget(window);
    SetWindowLook(content);
    content->setMinimumSize(contentSize);
    content->setMaximumSize(32000, 32000);
    content->resize(contentSize);
    return content;
}

} // namespace

// In the layout's order, which is also the order in which the controls lie over each other:
// the file name over the preview, the help text over the preview and the strip.
GorvinWindowLayout::GorvinWindowLayout(QWidget *window)
    : content(makeContent(window))
    , myAnchors(new ControlAnchors(content, contentSize))
{
    makeFieldAndPreview();
    makeStripAndStatus();
    makeSeparatorsAndButton();
}

template <typename Control>
Control *GorvinWindowLayout::place(const char *name, const QRect &rect, Qt::Edges edges)
{
    return PlaceControl<Control>(*myAnchors, content, name, rect, edges);
}

QLabel *GorvinWindowLayout::placeLabel(
    const char *name, const QRect &rect, Qt::Edges edges, const QString &text)
{
    auto *label = place<QLabel>(name, rect, edges);
    label->setText(text);
    return label;
}

void GorvinWindowLayout::makeFieldAndPreview()
{
    URLField = place<QLineEdit>("URLField", { 51, 11, 287, 22 }, LeftTopRight);
    SetColour(URLField, QPalette::Text, Qt::black);
    SetColour(URLField, QPalette::Base, Qt::white);
    placeLabel("StaticText1", { 20, 11, 27, 22 }, LeftTop, QStringLiteral("URL"));
    MainCanvas = place<PreviewCanvas>("MainCanvas", { 0, 151, 434, 141 }, All);
    MainCanvas->setToolTip(QStringLiteral(
        "Media\n\nClick on image to open the media using OS X' Preview application."));
    CurrentFileField
        = placeLabel("CurrentFileField", { 11, 264, 185, 28 }, LeftBottom, QStringLiteral("-"));
    SetColour(CurrentFileField, QPalette::WindowText, currentFileColour);
    QFont small = CurrentFileField->font();
    small.setPixelSize(currentFilePixels);
    CurrentFileField->setFont(small);
    // Texts that lie over the canvases leave the clicks to them.
    CurrentFileField->setAttribute(Qt::WA_TransparentForMouseEvents);
}

void GorvinWindowLayout::makeStripAndStatus()
{
    NrOfWaitingField = placeLabel(
        "NrOfWaitingField", { 204, 294, 210, 20 }, LeftRightBottom, QStringLiteral(" "));
    NrOfWaitingField->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    MainThumbnailCanvas
        = place<QVThumbnailView>("MainThumbnailCanvas", { 0, 45, 434, 105 }, LeftTopRight);
    MainThumbnailCanvas->setToolTip(QStringLiteral("Press mouse button and drag mouse to scroll."));
    HelpPreviewCanvasText = placeLabel("HelpPreviewCanvasText", { 15, 140, 404, 95 }, LeftTopRight,
        QStringLiteral("\n\n\nImage preview\n"
                       "Enter a link and click 'Start!' to retrieve new media files."));
    HelpPreviewCanvasText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    HelpPreviewCanvasText->setWordWrap(true);
    SetColour(HelpPreviewCanvasText, QPalette::WindowText, helpTextColour);
    HelpPreviewCanvasText->setAttribute(Qt::WA_TransparentForMouseEvents);
    ThumbnailCountField
        = placeLabel("ThumbnailCountField", { 10, 294, 169, 20 }, LeftBottom, QStringLiteral(" "));
}

void GorvinWindowLayout::makeSeparatorsAndButton()
{
    for (const auto &[name, rect] : { std::pair { "Separator1", QRect(0, 41, 434, 4) },
             std::pair { "Separator2", QRect(0, 150, 434, 1) } }) {
        auto *line = place<QFrame>(name, rect, LeftTopRight);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
    }
    StartBevellButton
        = place<QPushButton>("StartBevellButton", { 354, 11, 60, 22 }, Qt::TopEdge | Qt::RightEdge);
    StartBevellButton->setText(QStringLiteral("Start"));
    StartBevellButton->setEnabled(false);
}
