#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

#include "platform/object.h"

// A reference to a file or folder by its absolute path. Its persistent reference (save
// information) is the path's UTF-8 bytes: on Linux a path is what stays valid.
class FolderItem final : public Object
{
public:
    explicit FolderItem(const QString &path);

    const QString &Path() const { return myPath; }
    QString Name() const;
    bool Exists() const;
    bool Directory() const;
    bool IsWriteable() const;
    std::shared_ptr<FolderItem> Parent() const;
    std::shared_ptr<FolderItem> Child(const QString &name) const;

    QByteArray SaveInfo() const;
    // The item that save information names, or null when it names no absolute path.
    static std::shared_ptr<FolderItem> FromSaveInfo(const QByteArray &saveInfo);

private:
    QString myPath;
};
