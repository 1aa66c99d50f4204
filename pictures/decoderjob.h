#pragma once

#include <optional>

#include <QByteArray>
#include <QRect>
#include <QSize>
#include <QString>

#include "pictures/decodedpicture.h"
#include "pictures/decoderprocess.h"

class DecodeControl;

// One decode by Qt's readers in the decoder processes of the installed judge. Each request
// takes a process, then its share of the control's budget, gives the process that much
// memory and gives the share back once the process rests again. How the process ended tells the
// verdict: a picture that ran out of memory is described rather than deleted; at its work bound it
// is described when the probe told its size; a process that crashed gives no picture. A decode
// cancelled, at the end of the program or when no process can be had, judges nothing.
class DecoderJob final
{
    Q_DISABLE_COPY_MOVE(DecoderJob)

public:
    // What the reader tells of a file before it decodes it.
    struct Probe
    {
        // Set when the probe has judged the file already.
        std::optional<DecodedPicture> verdict;
        QByteArray format;
        QSize size; // invalid when the reader cannot tell
    };

    // What to decode of the picture, and how large: empty and invalid of a picture whose
    // size the reader cannot tell.
    struct Cut
    {
        QRect region;
        QSize size; // the size the reader makes the region
        QSize bound; // a picture that the reader makes larger is scaled down to fit within
    };

    explicit DecoderJob(const DecodeControl &control);
    ~DecoderJob();

    // The format by content and the size, read no further than end (-1: the whole file),
    // within shareBytes of memory.
    Probe Told(const QString &path, qint64 end, qint64 shareBytes);
    // The picture, within shareBytes of memory.
    DecodedPicture Read(
        const QString &path, qint64 end, const Cut &cut, qint64 shareBytes, const Probe &probe);

private:
    // The answer to the request, or nullopt when the decode judges nothing.
    std::optional<DecoderProcess::Answer> ask(
        const DecoderProtocol::Request &request, const QString &path, qint64 shareBytes) const;

    const DecodeControl &myControl;
};
