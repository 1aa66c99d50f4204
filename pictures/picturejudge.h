#pragma once

#include <functional>
#include <stop_token>

#include "pictures/decoderprocesses.h"
#include "pictures/memorybudget.h"

class DownloadMachinery;

// What every picture decode of the program shares: the memory budget that all decodes take
// from, the decoder processes in which Qt's readers run, and the end of the program, which the
// download machinery gives. The program makes one beside its machinery and installs it for as
// long as the application object lives. The end of the program ends the decoder processes,
// so that the decodes waiting on them end at once and the machinery's pools can be waited
// for; none starts afterwards.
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

private:
    DownloadMachinery &myMachinery;
    MemoryBudget myBudget;
    DecoderProcesses myDecoders;
    std::stop_callback<std::function<void()>> myEnding;
    PictureJudge *myPrevious;
};
