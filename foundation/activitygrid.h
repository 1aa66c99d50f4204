#pragma once

#include <QString>

// The Activity window as the download engine sees it: a grid of worker status cells.
class ActivityGrid
{
public:
    virtual ~ActivityGrid() = default;

    // Writes a cell; a cell outside the grid is ignored.
    virtual void SetCell(int row, int column, const QString &text) = 0;
};
