#pragma once

#include <QImage>
#include <QString>

#include <qcoro/qcorotask.h>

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
        QImage picture; // set for Picture only
    };

    // Reads the first two bytes at once; the picture itself is decoded in the thread pool,
    // by its content whatever the file's name.
    static QCoro::Task<Result> Run(const QString &path);

private:
    static QImage decode(const QString &path);
};
