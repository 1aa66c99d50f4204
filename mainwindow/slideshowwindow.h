#pragma once

#include <memory>

#include <QWidget>

#include "mainwindow/qvthumbnailview.h"

class QCheckBox;
class PictureLoader;
class QLabel;
class QSlider;
class QTimer;

// Shows the pictures of a main window one at a time on the whole screen: a step every few
// seconds (1 to 20 by the slider) or on a key (space or "+" on, "-" back, Escape closes),
// while "Run Show" is ticked. Each step decodes its file anew in the background, fitted to
// the canvas while "Fit Size" is ticked, draws it when it is ready (unless a later step came
// first) and restarts the period. The list is the strip's own, so files that arrive during
// the show join it. The window deletes itself when closed.
class SlideshowWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SlideshowWindow)

public:
    static constexpr int DesignPeriodMilliseconds = 3000;

    SlideshowWindow();
    ~SlideshowWindow() override;

    // Keeps that list object itself; draws nothing.
    void SetPictureFIs(std::shared_ptr<const PictureFileList> files);
    void NextPicture();
    void PreviousPicture();

    int CurrentIndex() const { return myCurrentIndex; }
    // The caption that the last drawn step wrote.
    const QString &Caption() const { return myCaption; }
    // The last step's picture has been drawn, or found to be none.
    bool Settled() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void makeControls();
    void Slider1_Open();
    void Slider1_ValueChanged(int value);
    void step(int direction);
    void drawPicture(int index);
    void drawFrame(const QImage &picture, const QString &caption);
    void redrawForNewSize();

    QLabel *MainCanvas = nullptr;
    QCheckBox *RunCheckBox = nullptr;
    QCheckBox *FitSizeBox = nullptr;
    QLabel *DelayStaticText = nullptr;
    QSlider *DelaySlider = nullptr;
    QTimer *StepTimer = nullptr;
    QTimer *myResizeSettled = nullptr;
    PictureLoader *myLoader = nullptr;
    std::shared_ptr<const PictureFileList> myPictureFIs = std::make_shared<PictureFileList>();
    int myCurrentIndex = -1;
    QString myCaption;
};
