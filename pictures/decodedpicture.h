#pragma once

#include <utility>

#include <QByteArray>
#include <QImage>
#include <QSize>

// What decoding a file as a picture gave.
struct DecodedPicture
{
    enum class Kind {
        Picture, // decoded: the image
        // A picture by its structure that could not be decoded within the memory budget or
        // its work bound: described by its size and format instead of shown
        Described,
        NoPicture,
        Cancelled, // stopped before it could tell
    };

    Kind kind = Kind::NoPicture;
    QImage image; // of a Picture
    QSize size; // the picture's own size, where known
    QByteArray format; // "jpeg", "png" and so on, as Qt names it, where known

    static DecodedPicture Cancelled() { return { Kind::Cancelled, {}, {}, {} }; }
    static DecodedPicture Described(QSize size, QByteArray format)
    {
        return { Kind::Described, {}, size, std::move(format) };
    }
};
