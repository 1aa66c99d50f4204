#include "platform/folderitem.h"

#include <QDir>
#include <QFileInfo>

FolderItem::FolderItem(const QString &path) : myPath(QDir::cleanPath(QFileInfo(path).absoluteFilePath()))
{
}

QString FolderItem::Name() const
{
    return QFileInfo(myPath).fileName();
}

bool FolderItem::Exists() const
{
    return QFileInfo::exists(myPath);
}

bool FolderItem::Directory() const
{
    return QFileInfo(myPath).isDir();
}

bool FolderItem::IsWriteable() const
{
    return QFileInfo(myPath).isWritable();
}

std::shared_ptr<FolderItem> FolderItem::Parent() const
{
    const QString parent = QFileInfo(myPath).absolutePath();
    if (parent == myPath)
        return {};
    return std::make_shared<FolderItem>(parent);
}

std::shared_ptr<FolderItem> FolderItem::Child(const QString &name) const
{
    return std::make_shared<FolderItem>(myPath + QLatin1Char('/') + name);
}

QByteArray FolderItem::SaveInfo() const
{
    return myPath.toUtf8();
}

std::shared_ptr<FolderItem> FolderItem::FromSaveInfo(const QByteArray &saveInfo)
{
    const QString path = QString::fromUtf8(saveInfo);
    if (path.isEmpty() || !QDir::isAbsolutePath(path) || path.contains(QChar(0)))
        return {};
    return std::make_shared<FolderItem>(path);
}
