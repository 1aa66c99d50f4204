#pragma once

class PreviewCanvas;
class QLabel;
class QLineEdit;
class QPushButton;
class QString;
class QVThumbnailView;
class QWidget;
class WindowLayout;

// The controls of a main window as its layout makes them: sizes, anchors, colours and texts,
// in one content widget of 434 by 317 pixels that the window takes as its central widget.
// The window attaches its handlers afterwards, so the layout's values run none of them.
class GorvinWindowLayout final
{
public:
    explicit GorvinWindowLayout(QWidget *window);

    // Sets the status line. A status too long for one line goes on two, broken after the
    // active count, so that no count is split from its words.
    void SetStatus(const QString &text) const;

    QWidget *const content;
    QLineEdit *URLField = nullptr;
    PreviewCanvas *MainCanvas = nullptr;
    QLabel *CurrentFileField = nullptr;
    QLabel *NrOfWaitingField = nullptr;
    QVThumbnailView *MainThumbnailCanvas = nullptr;
    QLabel *HelpPreviewCanvasText = nullptr;
    QLabel *ThumbnailCountField = nullptr;
    QPushButton *StartBevellButton = nullptr;

private:
    void makeFieldAndPreview(WindowLayout &layout);
    void makeStripAndStatus(WindowLayout &layout);
    void makeSeparatorsAndButton(WindowLayout &layout);
};
