#pragma once

#include <unordered_map>
#include <vector>

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QSize>

#include "pictures/picturetest.h"

// The thumbnails of a strip. A strip may collect thousands, so each is kept as a small JPEG
// (a few kilobytes in place of 14 for its pixels); only those on show are kept decoded. The
// JPEG is written in the decoding pool, and a thumbnail is kept as it came until then.
class ThumbnailStore final
{
public:
    static constexpr int Bound = PictureTest::ThumbnailBound;

    ThumbnailStore() = default;
    ~ThumbnailStore();
    Q_DISABLE_COPY_MOVE(ThumbnailStore)

    // Keeps the thumbnail fitted to 80 by 80 (a smaller one is enlarged); false when it is
    // null or cannot be kept.
    bool Add(const QImage &thumbnail);
    int Count() const { return int(myThumbnails.size()); }
    QSize Size(int index) const { return myThumbnails.at(size_t(index)).size; }
    // The thumbnail decoded; it stays decoded until KeepDecodedOnly lets it go.
    const QImage &Picture(int index);
    // Lets go of the decoded thumbnails that are not among these.
    void KeepDecodedOnly(const std::vector<int> &indexes);

private:
    struct Stored
    {
        QSize size;
        QByteArray jpeg;
        QImage pending; // until the JPEG is written
        QFuture<QByteArray> encoding;
    };

    // Takes the JPEG once it is written.
    static void settle(Stored &stored);

    std::vector<Stored> myThumbnails;
    size_t mySettled = 0; // the thumbnails before it have their JPEG, or none to come
    std::unordered_map<int, QImage> myDecoded;
};
