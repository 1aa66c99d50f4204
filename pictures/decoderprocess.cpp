/*
 * Holds the program's end of the conversation with one child process. Start launches it and waits
 * for its first Resting record; each Ask then sets the limits, sends the request and the path,
 * reads the answer and waits for the next Resting. Each rest also measures the memory that the
 * process holds, from which bound works out the next limit. A transfer that fails during Ask goes
 * through ended, which finds the reason and leaves the process unusable.
 */
#include "pictures/decoderprocess.h"

#include <csignal>

#include <QCoreApplication>
#include <QFile>

#include <unistd.h>

#include "platform/childlauncher.h"

using namespace DecoderProtocol;

std::unique_ptr<DecoderProcess> DecoderProcess::Start(
    ChildLauncher &launcher, const ChildProcess::Stop &stop)
{
    // Beside the program, as the build and the installation place it.
    const QString program
        = QCoreApplication::applicationDirPath() + QStringLiteral("/harrowin-decoder");
    std::unique_ptr<ChildProcess> child = launcher.Start(program, { QString::number(::getpid()) });
    if (!child)
        return nullptr;
    std::unique_ptr<DecoderProcess> decoder(new DecoderProcess(std::move(child)));
    // This first rest also gives the first measure of memory, without which bound would refuse
    // every request.
    if (!decoder->rested(stop))
        return nullptr;
    return decoder;
}

DecoderProcess::DecoderProcess(std::unique_ptr<ChildProcess> child)
    : myChild(std::move(child))
{ }

DecoderProcess::~DecoderProcess() = default;

void DecoderProcess::Kill()
{
    myChild->Kill();
}

DecoderProcess::Answer DecoderProcess::Ask(
    Request request, const QString &path, qint64 shareBytes, const ChildProcess::Stop &stop)
{
    const QByteArray encoded = QFile::encodeName(path);
    request.pathBytes = qint32(encoded.size());
    request.allocationBytes = shareBytes;
    Answer answer;
    answer.end = Answer::End::Answered;
    // Nothing has been sent yet, so the process stays at rest and usable, and the answer carries
    // neither format nor picture.
    if (encoded.isEmpty() || encoded.size() > MostPathBytes)
        return answer;
    if (!bound(shareBytes)) {
        myUsable = false;
        answer.end = Answer::End::NotAsked;
        return answer;
    }
    if (!myChild->Send(&request, sizeof request, stop)
        || !myChild->Send(encoded.constData(), encoded.size(), stop)
        || !receive(request, answer, stop))
        return ended(std::move(answer), stop);
    // An answer that came whole stands, even when the process ends before it rests.
    if (!rested(stop))
        ended({}, stop);
    return answer;
}

// Its data to what it holds now, at rest, and the share; its processor time to what it has
// used and the most that one request may take.
bool DecoderProcess::bound(qint64 shareBytes)
{
    // The limit counts the processor time of the whole life of the process, hence the sum. With
    // 3.2 seconds used, 5.2 is rounded up to 6; rounded down to 5, it would cut the request short
    // of MostWork.
    const auto work = std::chrono::ceil<std::chrono::seconds>(myChild->ProcessorTime() + MostWork);
    return myRestBytes >= 0 && myChild->LimitData(myRestBytes + shareBytes)
        && myChild->LimitProcessorTime(work);
}

bool DecoderProcess::receive(const Request &request, Answer &answer, const ChildProcess::Stop &stop)
{
    // A notice of failed memory only marks the answer, and the loop reads on for the real one.
    // Should the process die in between, the mark remains and ended keeps it instead of calling it
    // a crash.
    DecoderProtocol::Answer record;
    do {
        if (!myChild->Receive(&record, sizeof record, stop))
            return false;
        if (record.told == Told::OutOfMemory)
            answer.end = Answer::End::OutOfMemory;
    } while (record.told == Told::OutOfMemory);
    switch (record.told) {
    case Told::Probed:
        // An answer of the kind that was not asked for breaks the conversation, just as an unknown
        // one does.
        return request.ask == Ask::Probe && receiveProbe(record, answer, stop);
    case Told::Picture:
        return request.ask == Ask::Read
            && receivePicture(record, { request.boundWidth, request.boundHeight }, answer, stop);
    case Told::NoPicture:
        // True with no picture set: the reader answered properly but made nothing.
        return request.ask == Ask::Read;
    default:
        return false;
    }
}

bool DecoderProcess::receiveProbe(
    const DecoderProtocol::Answer &record, Answer &answer, const ChildProcess::Stop &stop)
{
    // The length comes from the other process and sizes a buffer here, so it is checked before the
    // resize.
    if (record.formatBytes < 0 || record.formatBytes > MostFormatBytes)
        return false;
    answer.format.resize(record.formatBytes);
    answer.size = QSize(record.width, record.height);
    return myChild->Receive(answer.format.data(), answer.format.size(), stop);
}

// Only a picture within the bound is taken, so that what is allocated here is bounded too.
bool DecoderProcess::receivePicture(const DecoderProtocol::Answer &record, QSize bound,
    Answer &answer, const ChildProcess::Stop &stop)
{
    if (record.imageFormat <= QImage::Format_Invalid || record.imageFormat >= QImage::NImageFormats
        || record.imageWidth < 1 || record.imageHeight < 1 || record.imageWidth > bound.width()
        || record.imageHeight > bound.height() || record.colours < 0
        || record.colours > MostColours)
        return false;
    QImage picture(record.imageWidth, record.imageHeight, QImage::Format(record.imageFormat));
    // The rows arrive as one block straight into the picture's memory, so both sides must agree on
    // the bytes per line, or the rows would be shifted.
    if (picture.isNull() || picture.bytesPerLine() != record.bytesPerLine)
        return false;
    QList<QRgb> colours(record.colours);
    if (!myChild->Receive(colours.data(), colours.size() * qint64(sizeof(QRgb)), stop)
        || !myChild->Receive(picture.bits(), picture.sizeInBytes(), stop))
        return false;
    if (!colours.isEmpty())
        picture.setColorTable(colours);
    // Set only after all bytes have come, so a transfer cut short never shows a half-filled
    // picture.
    answer.picture = std::move(picture);
    answer.size = QSize(record.width, record.height);
    return true;
}

// What the process holds at rest is measured here, by the program, not told by the process.
bool DecoderProcess::rested(const ChildProcess::Stop &stop)
{
    DecoderProtocol::Answer record;
    if (!myChild->Receive(&record, sizeof record, stop) || record.told != Told::Resting) {
        myUsable = false;
        return false;
    }
    // A measure below 0 makes the process unusable, as no limit could be worked out from it.
    myRestBytes = myChild->DataBytes();
    myUsable = myRestBytes >= 0;
    return myUsable;
}

DecoderProcess::Answer DecoderProcess::ended(Answer answer, const ChildProcess::Stop &stop)
{
    myUsable = false;
    answer.picture = QImage();
    // Looked at before the exit signal, since a wait given up also ends in a failed transfer and
    // would otherwise pass for a crash.
    if (stop && stop()) {
        myChild->Kill();
        answer.end = Answer::End::Stopped;
        return answer;
    }
    // The system sends SIGXCPU at the processor time limit, which tells a work bound from other
    // endings.
    const int signal = myChild->End();
    if (answer.end != Answer::End::OutOfMemory)
        answer.end = signal == SIGXCPU ? Answer::End::WorkBound : Answer::End::Crashed;
    return answer;
}
