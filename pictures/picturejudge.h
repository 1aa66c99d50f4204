#pragma once

#include "pictures/memorybudget.h"

class DownloadMachinery;

// What every picture decode of the program shares: the memory budget that all decodes take
// from, and the end of the program, which the download machinery gives. The program makes one
// beside its machinery and installs it for as long as the application object lives.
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

private:
    DownloadMachinery &myMachinery;
    MemoryBudget myBudget;
    PictureJudge *myPrevious;
};
