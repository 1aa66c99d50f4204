#pragma once

#include <stop_token>

#include <QByteArray>
#include <QImage>

#include "pictures/decodedpicture.h"
#include "pictures/decoderprocesses.h"
#include "pictures/memorybudget.h"

class DownloadMachinery;
class PictureRequest;
class PictureSource;

// The one judge of every picture file of the program: it decodes a file as the request asks,
// whichever decoder runs, within the memory budget that all decodes share, the work bound of
// each decode and the end of the program, which the download machinery gives. Qt's readers run
// in decoder processes that the judge keeps; the end of the program ends them, so that the
// decodes waiting on them end at once and the machinery's pools can be waited for, and none
// starts afterwards. The program makes one beside its machinery and installs it for as long
// as the application object lives.
class PictureJudge final
{
    Q_DISABLE_COPY_MOVE(PictureJudge)

public:
    static constexpr qint64 DefaultBudgetBytes = 512 * 1024 * 1024;

    // Installs itself in place of the one installed before, which it puts back when it goes.
    explicit PictureJudge(DownloadMachinery &machinery, qint64 budgetBytes = DefaultBudgetBytes);
    ~PictureJudge();

    // The one installed. The program and every test program install one in main().
    static PictureJudge &Current();

    DownloadMachinery &Machinery() { return myMachinery; }
    MemoryBudget &Budget() { return myBudget; }
    DecoderProcesses &Decoders() { return myDecoders; }

    // Blocking, on any thread: the file decoded as the request asks. A cancel, like the end
    // of the program, ends the decode at its next piece, which then judges nothing.
    DecodedPicture Judge(
        const PictureSource &source, const PictureRequest &request, std::stop_token cancel = {});

    // A thumbnail that the program made, kept as a small JPEG; empty when it cannot be written.
    static QByteArray EncodeThumbnail(const QImage &thumbnail);
    // A thumbnail that EncodeThumbnail wrote, decoded again.
    static QImage DecodeThumbnail(const QByteArray &jpeg);

private:
    DownloadMachinery &myMachinery;
    MemoryBudget myBudget;
    DecoderProcesses myDecoders;
    std::stop_callback<std::function<void()>> myEnding;
    PictureJudge *myPrevious;
};
