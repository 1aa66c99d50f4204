/*
 * Checks run from cheap to costly: the file's kind, then its suffix, and its content last.
 */
#include "pictures/picturefile.h"

#include <QFileInfo>
#include <QImageReader>

#include "platform/folderitem.h"

namespace PictureFile {

bool IsPicture(const FolderItem &file)
{
    const QFileInfo info(file.Path());
    if (!info.isFile() || info.isSymLink())
        return false;
    if (!QImageReader::supportedImageFormats().contains(info.suffix().toLower().toLatin1()))
        return false;
    QImageReader reader(file.Path());
    // The content picks the reader, so a PNG named .jpg can still pass.
    reader.setDecideFormatFromContent(true);
    return reader.canRead();
}

} // namespace PictureFile
