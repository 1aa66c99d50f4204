#pragma once

#include <optional>

#include <QImage>
#include <QSize>
#include <QString>

class QIODevice;

// Tells whether a downloaded file is a picture to keep, and gives what the window shows of
// it: a preview and a thumbnail, both from one decode at the size shown.
class PictureTest final
{
public:
    static constexpr int ThumbnailBound = 80;

    enum class Verdict {
        Unreadable, // the file could not be opened: it stays, untested
        NoPicture, // empty, a page starting "<!", or not a picture: to be deleted
        Picture,
    };

    struct Result
    {
        Verdict verdict = Verdict::Unreadable;
        QImage preview; // fits the preview bound, never enlarged; set for Picture only
        QImage thumbnail; // fits 80 by 80, never enlarged; set for Picture only
    };

    // Blocking, on any thread: the file decoded once by its content, whatever its name.
    static Result Examine(const QString &path, QSize previewBound);
    // The same while the file is still arriving, read from a sequential device that waits
    // for its bytes: a JPEG is decoded as it comes. Anything else, a JPEG of four colour
    // channels too, gives no result, to be examined whole once it has arrived.
    static std::optional<Result> ExamineArriving(QIODevice &arriving, QSize previewBound);

private:
    static Result fromPreview(QImage preview);
};
