#include "mainwindow/slideshowwindow.h"

#include <algorithm>

#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTimer>

#include "foundation/windowlayout.h"
#include "mainwindow/pictureloader.h"
#include "platform/folderitem.h"
#include "platform/unhandledfailure.h"

namespace {

const QSize designSize(510, 430);
const QColor ground(0xF5, 0xF5, 0xF5);
const QColor captionColour(0x24, 0x6A, 0xCF);
constexpr int captionLeft = 10;
constexpr int captionRise = 20;
// A resize by the window manager, or a drag of the window's edge, comes as a run of sizes:
// the slide is drawn again once they stop.
constexpr int resizeSettleMilliseconds = 100;

} // namespace

SlideshowWindow::SlideshowWindow()
    : myLoader(new PictureLoader(this))
{
    setObjectName(QStringLiteral("SlideshowWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Untitled"));
    WindowLayout::SetWindowLook(this);
    makeControls();
    connect(DelaySlider, &QSlider::valueChanged, this,
        [this](int value) { RunGuarded([&] { Slider1_ValueChanged(value); }); });
    connect(StepTimer, &QTimer::timeout, this, [this] { RunGuarded([this] { NextPicture(); }); });
    myResizeSettled = new QTimer(this);
    myResizeSettled->setSingleShot(true);
    myResizeSettled->setInterval(resizeSettleMilliseconds);
    connect(myResizeSettled, &QTimer::timeout, this,
        [this] { RunGuarded([this] { redrawForNewSize(); }); });
    Slider1_Open();
    StepTimer->start();
    setWindowState(Qt::WindowMaximized);
}

SlideshowWindow::~SlideshowWindow() = default;

// The controls take no focus, so that every key reaches the window.
void SlideshowWindow::makeControls()
{
    WindowLayout layout(this, designSize);
    MainCanvas = layout.Place<QLabel>("MainCanvas", { 20, 26, 470, 352 }, WindowLayout::AllEdges);
    MainCanvas->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout.Separator("Separator1", { 20, 390, 470, 4 }, WindowLayout::LeftRightBottom);
    RunCheckBox
        = layout.Place<QCheckBox>("RunCheckBox", { 20, 402, 118, 20 }, WindowLayout::LeftBottom);
    RunCheckBox->setText(QStringLiteral("Run Show"));
    RunCheckBox->setChecked(true);
    FitSizeBox
        = layout.Place<QCheckBox>("FitSizeBox", { 150, 402, 67, 20 }, WindowLayout::LeftBottom);
    FitSizeBox->setText(QStringLiteral("Fit Size"));
    FitSizeBox->setChecked(true);
    DelayStaticText
        = layout.Place<QLabel>("DelayStaticText", { 217, 402, 77, 20 }, WindowLayout::RightBottom);
    DelayStaticText->setText(QStringLiteral(" "));
    DelaySlider = layout.Place<QSlider>("Slider1", { 298, 406, 88, 16 }, WindowLayout::RightBottom);
    DelaySlider->setOrientation(Qt::Horizontal);
    DelaySlider->setRange(1, 20);
    DelaySlider->setSingleStep(1);
    DelaySlider->setPageStep(1);
    DelaySlider->setTracking(true);
    auto *close = layout.PushButton(
        "PushButton1", { 403, 402, 87, 20 }, QStringLiteral("Close"), WindowLayout::RightBottom);
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    for (QWidget *control : findChildren<QWidget *>())
        control->setFocusPolicy(Qt::NoFocus);
    StepTimer = new QTimer(this);
    StepTimer->setObjectName(QStringLiteral("Timer1"));
    StepTimer->setInterval(DesignPeriodMilliseconds);
}

void SlideshowWindow::Slider1_Open()
{
    DelaySlider->setValue(StepTimer->interval() / 1000);
}

void SlideshowWindow::Slider1_ValueChanged(int value)
{
    StepTimer->setInterval(value * 1000);
    DelayStaticText->setText(QString::number(value) + QStringLiteral("sec. delay"));
}

void SlideshowWindow::SetPictureFIs(std::shared_ptr<const PictureFileList> files)
{
    myPictureFIs = std::move(files);
}

void SlideshowWindow::NextPicture()
{
    step(1);
}

void SlideshowWindow::PreviousPicture()
{
    step(-1);
}

// The list may have changed since the last step: the index wraps at its current ends and
// is brought back within them when the list is now shorter.
void SlideshowWindow::step(int direction)
{
    const int last = int(myPictureFIs->size()) - 1;
    if (!RunCheckBox->isChecked() || last < 0)
        return;
    int index = direction > 0 ? myCurrentIndex + 1 : std::min(myCurrentIndex - 1, last);
    if (index > last)
        index = 0;
    else if (index < 0)
        index = last;
    myCurrentIndex = index;
    drawPicture(myCurrentIndex);
    StepTimer->start();
}

// A file that does not open as a picture leaves the canvas as it was. The caption counts the
// files as they are at the step. A canvas that changed its size meanwhile (the window was
// maximised) asks for the picture again at the new size.
void SlideshowWindow::drawPicture(int index)
{
    const FolderItem &file = *(*myPictureFIs)[size_t(index)];
    // Joined, not formatted: a file name may hold "%1".
    const QString caption = file.Name() + QStringLiteral(" [") + QString::number(index + 1)
        + QStringLiteral(" of ") + QString::number(myPictureFIs->size()) + QLatin1Char(']');
    const QSize canvas = MainCanvas->size();
    myLoader->Load(file.Path(), canvas, FitSizeBox->isChecked(),
        [this, index, canvas, caption](const QImage &picture) {
            if (canvas != MainCanvas->size() && index < int(myPictureFIs->size()))
                drawPicture(index);
            else if (!picture.isNull())
                drawFrame(picture, caption);
        });
}

void SlideshowWindow::drawFrame(const QImage &picture, const QString &caption)
{
    const QSize canvas = MainCanvas->size();
    QImage frame(canvas, QImage::Format_RGB32);
    frame.fill(ground);
    QPainter painter(&frame);
    painter.drawImage(int(canvas.width() / 2.0 - picture.width() / 2.0),
        int(canvas.height() / 2.0 - picture.height() / 2.0), picture);
    myCaption = caption;
    painter.setPen(captionColour);
    painter.drawText(captionLeft, canvas.height() - captionRise, myCaption);
    painter.end();
    MainCanvas->setPixmap(QPixmap::fromImage(frame));
}

// The first slide is drawn as soon as the window shows, before the window manager has
// maximised it: the slide on show follows the canvas to its new size, without a step.
void SlideshowWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (myCurrentIndex >= 0)
        myResizeSettled->start();
}

void SlideshowWindow::redrawForNewSize()
{
    const bool shown = myCurrentIndex >= 0 && myCurrentIndex < int(myPictureFIs->size());
    if (shown && MainCanvas->pixmap().size() != MainCanvas->size())
        drawPicture(myCurrentIndex);
}

bool SlideshowWindow::Settled() const
{
    return myLoader->Idle();
}

void SlideshowWindow::keyPressEvent(QKeyEvent *event)
{
    RunGuarded([&] {
        const QString text = event->text();
        if (event->key() == Qt::Key_Escape)
            close();
        else if (text == QLatin1String(" ") || text == QLatin1String("+"))
            NextPicture();
        else if (text == QLatin1String("-"))
            PreviousPicture();
    });
    QWidget::keyPressEvent(event);
}
