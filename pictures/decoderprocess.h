#pragma once

#include <chrono>
#include <memory>

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include "pictures/decoderprotocol.h"
#include "platform/childprocess.h"

class ChildLauncher;

// One harrowin-decoder process, seen from the program: it asks Qt's readers there about one
// file at a time, and bounds the process for each request through the operating system: its
// data to what it holds at rest and the share of the budget taken for the request, and its
// processor time to what it has used and MostWork. A process that was ended or broke the
// conversation serves no more.
class DecoderProcess final
{
    Q_DISABLE_COPY_MOVE(DecoderProcess)

public:
    // Far more than any real picture within the budget takes. The limit counts whole
    // seconds, so a request gets up to a second more.
    static constexpr std::chrono::seconds MostWork { 2 };

    struct Answer
    {
        enum class End {
            Answered,
            OutOfMemory, // an allocation failed: the answer, if one came, was made without it
            WorkBound, // ended by the operating system at its processor time limit
            Crashed, // ended otherwise, or broke the conversation
            Stopped, // the wait was given up, and the process killed
            NotAsked, // the process could not be bounded, so it was not asked
        };

        End end = End::Crashed;
        QByteArray format; // of a probe
        // Of a probe: the size the reader tells, invalid when it cannot; of a read: the
        // size of the picture as the reader made it.
        QSize size;
        QImage picture; // of a read that made one
    };

    // Starts a decoder from the launcher's thread and waits until it rests; null when it
    // cannot be started or stop said so first.
    static std::unique_ptr<DecoderProcess> Start(
        ChildLauncher &launcher, const ChildProcess::Stop &stop);
    ~DecoderProcess();

    // The request's path and share are set here: Qt's readers are bounded to the share in
    // memory. A picture read is fitted within the request's bound.
    Answer Ask(DecoderProtocol::Request request, const QString &path, qint64 shareBytes,
        const ChildProcess::Stop &stop);
    bool Usable() const { return myUsable; }
    // Kills the process; safe from any thread while another asks it.
    void Kill();

private:
    explicit DecoderProcess(std::unique_ptr<ChildProcess> child);

    bool bound(qint64 shareBytes);
    bool receive(
        const DecoderProtocol::Request &request, Answer &answer, const ChildProcess::Stop &stop);
    bool receiveProbe(
        const DecoderProtocol::Answer &record, Answer &answer, const ChildProcess::Stop &stop);
    bool receivePicture(const DecoderProtocol::Answer &record, QSize bound, Answer &answer,
        const ChildProcess::Stop &stop);
    bool rested(const ChildProcess::Stop &stop);
    Answer ended(Answer answer, const ChildProcess::Stop &stop);

    const std::unique_ptr<ChildProcess> myChild;
    qint64 myRestBytes = -1;
    bool myUsable = true;
};
