#pragma once

#include <memory>

class FolderItem;

// The download folder that main windows share through the preference localDownloadFolder:
// the Base64 text, in lines of 76 characters, of the folder's saved reference (its path).
namespace DownloadFolderPreference {

// The stored folder when the preferences exist and it names a writeable folder; null when
// nothing usable is stored.
std::shared_ptr<FolderItem> Read();

// Stores the folder; does nothing while the preferences do not exist.
void Write(const FolderItem &folder);

} // namespace DownloadFolderPreference
