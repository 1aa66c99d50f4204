#pragma once

class FolderItem;

// Downloaded files as pictures. A downloaded file is data: it is read as a picture by its
// content, and handed to the desktop only when it is a picture by its name and by its
// content alike.
namespace PictureFile {

// True for a plain file whose name ends in a picture type that the program reads and whose
// content reads as a picture.
bool IsPicture(const FolderItem &file);

} // namespace PictureFile
