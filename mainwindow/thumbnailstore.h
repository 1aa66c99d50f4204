#pragma once

#include <unordered_map>
#include <vector>

#include <QByteArray>
#include <QImage>
#include <QSize>

#include "download/picturetest.h"

// The thumbnails of a strip. A strip may collect thousands, so each is kept as a small JPEG
// (a few kilobytes in place of 14 for its pixels); only those on show are kept decoded.
class ThumbnailStore final
{
public:
    static constexpr int Bound = PictureTest::ThumbnailBound;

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
    };

    std::vector<Stored> myThumbnails;
    std::unordered_map<int, QImage> myDecoded;
};
