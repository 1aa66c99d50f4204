#pragma once

#include <optional>

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include "pictures/decodedpicture.h"

class DecodeControl;
class PictureSource;

// Tells whether a downloaded file is a picture to keep, and gives what the window shows of
// it: a preview and a thumbnail, both from one decode at the size shown.
class PictureTest final
{
public:
    static constexpr int ThumbnailBound = 80;

    enum class Verdict {
        Unreadable, // the file could not be opened, or its test was stopped: it stays, untested
        NoPicture, // empty, a page starting "<!", or not a picture: to be deleted
        Picture,
    };

    struct Result
    {
        Verdict verdict = Verdict::Unreadable;
        // Of a Picture: the preview fits the preview bound, the thumbnail 80 by 80, neither
        // ever enlarged. Both are null for a picture that could not be decoded within the
        // memory budget or its work, which is told by its size and format instead.
        QImage preview;
        QImage thumbnail;
        QSize size;
        QByteArray format;
    };

    // Blocking, on any thread: the file decoded once by its content, whatever its name.
    static Result Examine(const QString &path, QSize previewBound, const DecodeControl &control);
    // The same while the file is still arriving, its reads waiting for its bytes: a JPEG is
    // decoded as it comes. Anything else, a JPEG of four colour channels too, gives no result,
    // to be examined whole once it has arrived.
    static std::optional<Result> ExamineArriving(
        const PictureSource &arriving, QSize previewBound, const DecodeControl &control);

private:
    static Result of(DecodedPicture decoded);
};
