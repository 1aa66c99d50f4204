#include "pictures/picturesource.h"

#include <QFile>

#include "platform/growingfile.h"

PictureSource::PictureSource(QString path, std::shared_ptr<FileGrowth> growth)
    : myPath(std::move(path))
    , myGrowth(std::move(growth))
{ }

std::unique_ptr<QIODevice> PictureSource::Open() const
{
    if (myGrowth) {
        auto arriving = std::make_unique<GrowingFile>(myPath, myGrowth);
        return arriving->open(QIODevice::ReadOnly) ? std::move(arriving) : nullptr;
    }
    // The decoders read in large pieces of their own; a buffer would only copy them again.
    auto file = std::make_unique<QFile>(myPath);
    return file->open(QIODevice::ReadOnly | QIODevice::Unbuffered) ? std::move(file) : nullptr;
}
