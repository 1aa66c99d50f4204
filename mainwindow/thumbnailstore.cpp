#include "mainwindow/thumbnailstore.h"

#include <algorithm>

#include <QBuffer>

#include "mainwindow/qvsgraphics.h"

namespace {

constexpr int quality = 90;

} // namespace

bool ThumbnailStore::Add(const QImage &thumbnail)
{
    const QImage fitted = QVSGraphics::ShrinkPictureToBounds(thumbnail, Bound, Bound);
    if (fitted.isNull())
        return false;
    QBuffer jpeg;
    jpeg.open(QIODevice::WriteOnly);
    if (!fitted.save(&jpeg, "JPEG", quality))
        return false;
    QByteArray bytes = std::move(jpeg.buffer());
    bytes.squeeze();
    myThumbnails.push_back({ fitted.size(), std::move(bytes) });
    return true;
}

const QImage &ThumbnailStore::Picture(int index)
{
    QImage &decoded = myDecoded[index];
    if (decoded.isNull())
        decoded = QImage::fromData(myThumbnails.at(size_t(index)).jpeg, "JPEG");
    return decoded;
}

void ThumbnailStore::KeepDecodedOnly(const std::vector<int> &indexes)
{
    std::erase_if(myDecoded, [&indexes](const auto &entry) {
        return std::find(indexes.begin(), indexes.end(), entry.first) == indexes.end();
    });
}
