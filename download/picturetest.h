#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// Tells whether a downloaded file is a picture to keep, and gives the picture.
class PictureTest final
{
public:
    // A larger picture is decoded scaled down to this many bytes (four a pixel), so that
    // a file whose header claims a huge size cannot exhaust the memory.
    static constexpr qint64 MaxPictureBytes = 128 * 1024 * 1024;

    enum class Verdict {
        Unreadable, // the file could not be opened: it stays, untested
        NoPicture, // empty, a page starting "<!", or not a picture: to be deleted
        Picture,
    };

    struct Result
    {
        Verdict verdict = Verdict::Unreadable;
        QImage preview; // set for Picture only
        QImage thumbnail; // null: the strip makes its own from the preview
    };

    // Blocking, on any thread: the first two bytes, then the picture decoded once by its
    // content whatever the file's name. previewBound is the most that the window shows.
    static Result Examine(const QString &path, QSize previewBound);

private:
    static QImage decode(const QString &path);
};
