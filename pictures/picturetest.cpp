/*
 * Both ways in decode within the preview bound and hand the outcome to one mapping from decode
 * kinds to verdicts. The thumbnail is scaled from the decoded preview, so the file is not decoded
 * again for it.
 */
#include "pictures/picturetest.h"

#include <QFile>

#include "pictures/jpegreduction.h"
#include "pictures/picturedecoder.h"
#include "pictures/picturerequest.h"
#include "pictures/picturesource.h"

PictureTest::Result PictureTest::Examine(
    const QString &path, QSize previewBound, const DecodeControl &control)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Settled from the size and two bytes, before any decode takes memory from the budget.
    if (file.size() == 0 || file.peek(2) == "<!")
        return { Verdict::NoPicture, {}, {}, {}, {} };
    file.close();
    return of(
        PictureDecoder::Decode(PictureSource(path), PictureRequest::Fitted(previewBound), control));
}

std::optional<PictureTest::Result> PictureTest::ExamineArriving(
    const PictureSource &arriving, QSize previewBound, const DecodeControl &control)
{
    std::optional<DecodedPicture> decoded
        = JpegReduction::Read(arriving, PictureRequest::Fitted(previewBound), control);
    if (!decoded)
        return std::nullopt;
    return of(std::move(*decoded));
}

PictureTest::Result PictureTest::of(DecodedPicture decoded)
{
    switch (decoded.kind) {
    case DecodedPicture::Kind::Cancelled:
        // The default verdict is Unreadable, so a cancelled decode is not mistaken for a file to
        // delete.
        return {};
    case DecodedPicture::Kind::NoPicture:
        return { Verdict::NoPicture, {}, {}, {}, {} };
    case DecodedPicture::Kind::Described:
        return { Verdict::Picture, {}, {}, decoded.size, decoded.format };
    case DecodedPicture::Kind::Picture:
        break;
    }
    // A preview of 1000 by 500 gives 80 by 40, while one of 60 by 40 keeps its size.
    const QSize thumbnailSize
        = PictureRequest::FitWithin(decoded.image.size(), { ThumbnailBound, ThumbnailBound });
    QImage thumbnail
        = decoded.image.scaled(thumbnailSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The preview is moved out only now, since the thumbnail was scaled from it.
    return { Verdict::Picture, std::move(decoded.image), std::move(thumbnail), decoded.size,
        decoded.format };
}
