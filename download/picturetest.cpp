/*
 * Both ways in end in fromPreview, which takes a null decode as NoPicture and scales the thumbnail
 * from the preview instead of decoding again.
 */
#include "download/picturetest.h"

#include <QFile>

#include "download/picturedecoder.h"

PictureTest::Result PictureTest::Examine(const QString &path, QSize previewBound)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Peeking leaves the two bytes unread, so the decoder still gets the file from its start.
    if (file.size() == 0 || file.peek(2) == "<!")
        return { Verdict::NoPicture, {}, {} };
    return fromPreview(PictureDecoder::Fitted(file, previewBound));
}

std::optional<PictureTest::Result> PictureTest::ExamineArriving(
    QIODevice &arriving, QSize previewBound)
{
    std::optional<QImage> preview = PictureDecoder::FittedJpeg(arriving, previewBound);
    if (!preview)
        return std::nullopt;
    return fromPreview(std::move(*preview));
}

PictureTest::Result PictureTest::fromPreview(QImage preview)
{
    if (preview.isNull())
        return { Verdict::NoPicture, {}, {} };
    const QSize thumbnailSize
        = PictureDecoder::FitWithin(preview.size(), { ThumbnailBound, ThumbnailBound });
    // The size already keeps the proportions: a 400 by 300 preview gives 80 by 60.
    QImage thumbnail
        = preview.scaled(thumbnailSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return { Verdict::Picture, std::move(preview), std::move(thumbnail) };
}
