#pragma once

#include <memory>
#include <vector>

#include <QImage>
#include <QPointer>
#include <QWidget>

#include "download/gorvinwindowinterface.h"
#include "mainwindow/thumbnailstore.h"

class FolderItem;
class QLabel;
class QPainter;
class FrameUpdate;

// The files that a main window downloaded, in the order of arrival. The thumbnail strip owns
// the list; a slide show holds the same list and sees every later file.
using PictureFileList = std::vector<std::shared_ptr<FolderItem>>;

// The thumbnail strip of a main window: every downloaded picture as a numbered thumbnail in
// one row, slot i centred 88 × i + 40 pixels from the left plus the scroll offset. It keeps
// the thumbnails that the download engine made, never a full picture, and while pictures
// pour in it repaints at most once a frame.
// Its owner window handles the mouse: FindPicture for a click, ShiftHorizontal for a drag.
class QVThumbnailView final : public QWidget, public ThumbnailStrip
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QVThumbnailView)

public:
    static constexpr int SlotPitch = 88;
    static constexpr int ThumbnailBound = ThumbnailStore::Bound;
    static constexpr int LargestOffset = 40;

    explicit QVThumbnailView(QWidget *parent = nullptr);
    ~QVThumbnailView() override;

    // Appends the file with its thumbnail and writes the count. Nothing happens for a null
    // file or thumbnail, or a file object already in the strip.
    void AddPicture(const std::shared_ptr<FolderItem> &file, const QImage &thumbnail) override;
    // The label that shows "N thumbnails"; written at the next addition.
    void AttachCountField(QLabel *field);

    // Paints the background and every thumbnail that lies within the width, with its badge.
    void DrawThumbnails(QPainter &g);
    // Draws the thumbnail and its badge; false when it lies wholly outside the strip.
    bool DrawOneThumbnail(QPainter &g, int index, int offset);

    // Scrolls by dx pixels or to the offset x, kept between the right stop and 40.
    void ShiftHorizontal(int dx);
    void ShiftHorizontalTo(int x);
    int DeltaX() const { return myDeltaX; }

    // The centre of slot index without the offset; 0 for -1.
    static int GetThumbnailX(int index);
    bool HasPicture() const { return !myPictureFIs->empty(); }
    // The file whose slot lies under x (strictly within 40 of its centre), or null.
    std::shared_ptr<FolderItem> FindPicture(int x, int y) const;
    const std::shared_ptr<PictureFileList> &PictureFIs() const { return myPictureFIs; }
    const QImage &Thumbnail(int index) { return myThumbnails.Picture(index); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    std::shared_ptr<PictureFileList> myPictureFIs = std::make_shared<PictureFileList>();
    ThumbnailStore myThumbnails; // parallel to myPictureFIs
    int myDeltaX = 0;
    QPointer<QLabel> myCountField;
    FrameUpdate *myRepaint = nullptr;
};
