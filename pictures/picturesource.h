#pragma once

#include <memory>

#include <QString>

class FileGrowth;
class QIODevice;

// A picture file as its decoders read it: whole, or while a download writes it, when a read
// waits for its bytes. A decoder may read it more than once from its start, so it keeps no
// bytes to read again.
class PictureSource final
{
public:
    explicit PictureSource(QString path, std::shared_ptr<FileGrowth> growth = {});

    const QString &Path() const { return myPath; }
    // The file open for reading from its start; null when it cannot be opened.
    std::unique_ptr<QIODevice> Open() const;

private:
    QString myPath;
    std::shared_ptr<FileGrowth> myGrowth; // while it arrives
};
