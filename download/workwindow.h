#pragma once

#include <QWidget>

#include "foundation/activitygrid.h"

class QCloseEvent;
class QTableWidget;

// The Activity window: a floating grid of five columns in which every download worker has
// one cell, row index div 5 and column index mod 5. While it is open it is the application's
// work window, and the download managers write their workers' status marks into it. Every
// opening makes a new window with a fresh grid; closing it deletes it.
class WorkWindow final : public QWidget, public ActivityGrid
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WorkWindow)

public:
    static constexpr int Rows = 7;
    static constexpr int Columns = 5;
    // Cells 0 to 30 read "Idle.." when the window opens; the other four of row 6 are empty.
    static constexpr int IdleCells = 31;

    // Registers itself as the application's work window and fills the grid.
    WorkWindow();
    ~WorkWindow() override;

    void SetCell(int row, int column, const QString &text) override;

    // The Activity menu command: a new Activity window when none is open, else closes the
    // open one.
    static void Toggle();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void fillGrid();

    QTableWidget *ThreadsListBox;
};
