#include "mainwindow/thumbnailstore.h"

#include <algorithm>

#include "mainwindow/qvsgraphics.h"
#include "pictures/picturejudge.h"
#include "platform/downloadmachinery.h"
#include "platform/threadhandoff.h"

ThumbnailStore::~ThumbnailStore()
{
    for (Stored &stored : myThumbnails)
        ThreadHandOff::LetGo(stored.encoding);
}

bool ThumbnailStore::Add(const QImage &thumbnail)
{
    // The engine's thumbnails mostly come fitted already; only the others are drawn again.
    const bool fits = !thumbnail.hasAlphaChannel()
        && QVSGraphics::ShrinkSizeToBounds(thumbnail.size(), Bound, Bound) == thumbnail.size();
    const QImage fitted
        = fits ? thumbnail : QVSGraphics::ShrinkPictureToBounds(thumbnail, Bound, Bound);
    if (fitted.isNull())
        return false;
    DownloadMachinery &machinery = DownloadMachinery::Current();
    myThumbnails.push_back({ fitted.size(), {}, fitted,
        machinery.Compute<QByteArray>(machinery.Decoding(),
            [fitted] { return PictureJudge::EncodeThumbnail(fitted); }, {}) });
    return true;
}

const QImage &ThumbnailStore::Picture(int index)
{
    Stored &stored = myThumbnails.at(size_t(index));
    settle(stored);
    if (!stored.pending.isNull())
        return stored.pending;
    QImage &decoded = myDecoded[index];
    if (decoded.isNull())
        decoded = PictureJudge::DecodeThumbnail(stored.jpeg);
    return decoded;
}

void ThumbnailStore::settle(Stored &stored)
{
    if (stored.pending.isNull() || !stored.encoding.isFinished())
        return;
    stored.jpeg = stored.encoding.result();
    ThreadHandOff::LetGo(stored.encoding);
    // A thumbnail that found no JPEG form stays as it is.
    if (!stored.jpeg.isEmpty())
        stored.pending = QImage();
}

void ThumbnailStore::KeepDecodedOnly(const std::vector<int> &indexes)
{
    // The thumbnails come out of the encoder about in the order they went in.
    while (mySettled < myThumbnails.size()) {
        Stored &stored = myThumbnails[mySettled];
        settle(stored);
        if (!stored.encoding.isValid() || stored.encoding.isFinished())
            ++mySettled;
        else
            break;
    }
    std::erase_if(myDecoded, [&indexes](const auto &entry) {
        return std::find(indexes.begin(), indexes.end(), entry.first) == indexes.end();
    });
}
