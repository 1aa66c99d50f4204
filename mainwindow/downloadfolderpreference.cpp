#include "mainwindow/downloadfolderpreference.h"

#include <QString>

#include "foundation/qvapppreferences.h"
#include "foundation/qvglobals.h"
#include "platform/base64.h"
#include "platform/folderitem.h"

namespace DownloadFolderPreference {
namespace {

constexpr int lineLength = 76;

} // namespace

std::shared_ptr<FolderItem> Read()
{
    const QVAppPreferences *preferences = QVGlobals::GetPreferences();
    if (!preferences)
        return {};
    const QString text = preferences->LocalDownloadFolder();
    if (text.isEmpty())
        return {};
    const std::optional<QByteArray> saveInfo = DecodeBase64(text.toLatin1());
    std::shared_ptr<FolderItem> folder = saveInfo ? FolderItem::FromSaveInfo(*saveInfo) : nullptr;
    if (!folder || !folder->Directory() || !folder->IsWriteable())
        return {};
    return folder;
}

void Write(const FolderItem &folder)
{
    if (QVAppPreferences *preferences = QVGlobals::GetPreferences())
        preferences->SetLocalDownloadFolder(
            QString::fromLatin1(EncodeBase64(folder.SaveInfo(), lineLength)));
}

} // namespace DownloadFolderPreference
