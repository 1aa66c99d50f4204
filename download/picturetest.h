#pragma once

#include <QImage>
#include <QSize>
#include <QString>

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
};
