#pragma once

#include <memory>

class FolderItem;
class QByteArray;
class QImage;
class QSize;
class QString;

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
// A window that has closed while its downloads go on keeps taking these calls until it is
// gone; it drops them.
class GorvinWindowInterface
{
public:
    virtual ~GorvinWindowInterface() = default;

    // Shows a picture that a worker kept: its preview fits the preview bound that the window
    // gave the manager, and its thumbnail 80 by 80. Neither is ever enlarged.
    virtual void PreviewPicture(const QImage &preview, const QImage &thumbnail,
        const std::shared_ptr<FolderItem> &file)
        = 0;
    // Tells of a picture that a worker kept but that could not be shown within the memory
    // budget of decoding: the window shows its size and format in place of its preview and
    // thumbnail.
    virtual void DescribePicture(
        QSize size, const QByteArray &format, const std::shared_ptr<FolderItem> &file)
        = 0;
    // The last worker has ended: the Stop button reads "Start" again.
    virtual void NotifyLastGorvinFinished() = 0;

    // The status line: the counts of active and waiting links, empty once no worker is active.
    virtual void SetStatusText(const QString &text) = 0;
    // The name of the file on show; the manager empties it when a run starts.
    virtual void SetCurrentFile(const QString &name) = 0;
    // Nil once the window has no strip any more; the manager then drops the picture.
    virtual ThumbnailStrip *MainThumbnailCanvas() = 0;
};
