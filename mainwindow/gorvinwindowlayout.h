#pragma once

#include <QRect>
#include <QString>

class ControlAnchors;
class PreviewCanvas;
class QLabel;
class QLineEdit;
class QPushButton;
class QVThumbnailView;
class QWidget;

// The controls of a main window as its layout makes them: sizes, anchors, colours and texts,
// in one content widget of 434 by 317 pixels that the window takes as its central widget.
// The window attaches its handlers afterwards, so the layout's values run none of them.
class GorvinWindowLayout final
{
public:
    explicit GorvinWindowLayout(QWidget *window);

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
    template <typename Control>
    Control *place(const char *name, const QRect &rect, Qt::Edges edges);
    QLabel *placeLabel(const char *name, const QRect &rect, Qt::Edges edges, const QString &text);
    void makeFieldAndPreview();
    void makeStripAndStatus();
    void makeSeparatorsAndButton();

    ControlAnchors *const myAnchors;
};
