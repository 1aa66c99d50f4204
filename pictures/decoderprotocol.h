#pragma once

#include <type_traits>

#include <QtGlobal>

// What the program and a harrowin-decoder process say to each other over the decoder's
// standard input and output: fixed records in the machine's own byte order, both ends being
// built together for the same machine. The decoder answers every request in full and then
// tells that it rests; a record that makes no sense ends the conversation.
namespace DecoderProtocol {

enum class Ask : qint32 {
    Probe = 1, // what Qt's reader tells of the file before decoding: its format and size
    Read, // the picture, cut and scaled as asked
};

// Followed by the path's bytes, in the file system's encoding.
struct Request
{
    Ask ask = Ask::Probe;
    qint32 pathBytes = 0;
    // How far into the file a reader may read; -1: to its end.
    qint64 end = -1;
    // The largest picture that Qt's reader may allocate.
    qint64 allocationBytes = 0;
    // The part of the picture to decode; the whole picture when empty.
    qint32 clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;
    // The size the reader makes the picture, when positive.
    qint32 scaledWidth = 0, scaledHeight = 0;
    // A picture that the reader makes larger is scaled down to fit within.
    qint32 boundWidth = 0, boundHeight = 0;
};

enum class Told : qint32 {
    Resting = 1, // after start-up and after every answer: the decoder waits for a request
    Probed, // followed by the format's name
    // Followed by the colour table (colours QRgb values) and the rows of the picture
    Picture,
    NoPicture,
    // An allocation failed during the request: told at once, before the answer, which follows
    OutOfMemory,
};

struct Answer
{
    Told told = Told::Resting;
    // Probed: the size the reader tells, -1 when it cannot; Picture: the size the reader
    // made, before it was fitted within the bound.
    qint32 width = -1, height = -1;
    qint32 formatBytes = 0;
    // Picture: the picture sent.
    qint32 imageWidth = 0, imageHeight = 0, imageFormat = 0, bytesPerLine = 0, colours = 0;
};

constexpr qint32 MostPathBytes = 64 * 1024;
constexpr qint32 MostFormatBytes = 64;
constexpr qint32 MostColours = 256;

static_assert(std::is_trivially_copyable_v<Request> && std::is_trivially_copyable_v<Answer>);

} // namespace DecoderProtocol
