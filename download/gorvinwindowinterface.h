#pragma once

#include <memory>

class FolderItem;
class QImage;
class QObject;

// The thumbnail strip of a main window, as the download manager uses it.
class ThumbnailStrip
{
public:
    virtual ~ThumbnailStrip() = default;

    // Appends the file with its thumbnail (fitting 80 by 80) unless the same file object is in
    // the strip already.
    virtual void AddPicture(const std::shared_ptr<FolderItem> &file, const QImage &thumbnail) = 0;
};

// What the download manager needs of its main window. The main window implements it (it
// must be a QObject, which the manager watches) and passes itself to
// QVGorvinManager::Constructor.
//
// The controls are looked up each time they are used, as their names say; a lookup gives
// nil when the window has no such control, and the manager then leaves it alone.
class GorvinWindowInterface
{
public:
    virtual ~GorvinWindowInterface() = default;

    // Shows a picture that a worker kept: its preview fits the preview bound that the window
    // gave the manager, and its thumbnail 80 by 80. Neither is ever enlarged.
    virtual void PreviewPicture(const QImage &preview, const QImage &thumbnail,
        const std::shared_ptr<FolderItem> &file)
        = 0;
    // The last worker has ended: the Stop button reads "Start" again.
    virtual void NotifyLastGorvinFinished() = 0;

    // The status line and the current-file field: the manager sets their "text" property
    // (a QLabel's, for instance).
    virtual QObject *NrOfWaitingField() = 0;
    virtual QObject *CurrentFileField() = 0;
    virtual ThumbnailStrip *MainThumbnailCanvas() = 0;
};
