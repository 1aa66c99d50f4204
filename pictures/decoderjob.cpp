/*
 * Turns a decode into a request to a decoder process, and the reply into a DecodedPicture. Told
 * asks for the format and size; the caller hands that Probe to Read, which uses its size to leave
 * out needless clipping and to describe a picture that could not be made. Both go through ask,
 * whose nullopt they turn into Cancelled.
 */
#include "pictures/decoderjob.h"

#include "pictures/decodecontrol.h"
#include "pictures/decoderprocesses.h"
#include "pictures/picturejudge.h"

using namespace DecoderProtocol;

DecoderJob::DecoderJob(const DecodeControl &control)
    : myControl(control)
{ }

DecoderJob::~DecoderJob() = default;

DecoderJob::Probe DecoderJob::Told(const QString &path, qint64 end, qint64 shareBytes)
{
    Request request;
    request.ask = Ask::Probe;
    request.end = end;
    const std::optional<DecoderProcess::Answer> answer = ask(request, path, shareBytes);
    if (!answer)
        return { DecodedPicture::Cancelled(), {}, {} };
    Probe probe { std::nullopt, answer->format, answer->size };
    // The empty format is looked at first: without one there is nothing to describe, even when
    // memory ran out.
    if (answer->format.isEmpty())
        probe.verdict = DecodedPicture();
    else if (answer->end == DecoderProcess::Answer::End::OutOfMemory)
        probe.verdict = DecodedPicture::Described(answer->size, answer->format);
    else if (answer->end != DecoderProcess::Answer::End::Answered)
        probe.verdict = DecodedPicture();
    return probe;
}

DecodedPicture DecoderJob::Read(
    const QString &path, qint64 end, const Cut &cut, qint64 shareBytes, const Probe &probe)
{
    Request request;
    request.ask = Ask::Read;
    request.end = end;
    // As Qt's reader is asked in this process: cut only a part, scaled only to another size.
    if (probe.size.isValid() && cut.region != QRect(QPoint(), probe.size)) {
        // Of a 400x300 picture, the region 0,0 400x300 leaves these fields at 0, which asks for
        // the whole; 100,0 200x300 sets them.
        request.clipX = cut.region.x();
        request.clipY = cut.region.y();
        request.clipWidth = cut.region.width();
        request.clipHeight = cut.region.height();
    }
    if (cut.size.isValid() && cut.size != cut.region.size()) {
        request.scaledWidth = cut.size.width();
        request.scaledHeight = cut.size.height();
    }
    request.boundWidth = cut.bound.width();
    request.boundHeight = cut.bound.height();
    std::optional<DecoderProcess::Answer> answer = ask(request, path, shareBytes);
    if (!answer)
        return DecodedPicture::Cancelled();
    // A reader that made its picture all the same has dealt with a failed allocation.
    if (!answer->picture.isNull())
        return { DecodedPicture::Kind::Picture, std::move(answer->picture),
            probe.size.isValid() ? probe.size : answer->size, probe.format };
    // Reached only without a picture, so the way the process ended decides.
    switch (answer->end) {
    case DecoderProcess::Answer::End::OutOfMemory:
        return DecodedPicture::Described(probe.size, probe.format);
    case DecoderProcess::Answer::End::WorkBound:
        return probe.size.isValid() ? DecodedPicture::Described(probe.size, probe.format)
                                    : DecodedPicture();
    default:
        return {};
    }
}

std::optional<DecoderProcess::Answer> DecoderJob::ask(
    const Request &request, const QString &path, qint64 shareBytes) const
{
    DecoderProcesses &processes = PictureJudge::Current().Decoders();
    // Ended belongs to the condition because End kills busy processes: their decodes then count as
    // stopped and become Cancelled, where a crash would judge the file.
    const ChildProcess::Stop stop
        = [this, &processes] { return myControl.Cancelled() || processes.Ended(); };
    const DecoderProcesses::Lease process = processes.Take(stop);
    if (!process)
        return std::nullopt;
    // Taken once the process is at hand, so that no share waits idle for one.
    const MemoryBudget::Share share = myControl.Take(shareBytes);
    if (!share)
        return std::nullopt;
    DecoderProcess::Answer answer = process->Ask(request, path, shareBytes, stop);
    // Neither ending says anything about the file itself, so no verdict may come of it.
    if (answer.end == DecoderProcess::Answer::End::Stopped
        || answer.end == DecoderProcess::Answer::End::NotAsked)
        return std::nullopt;
    return answer;
}
