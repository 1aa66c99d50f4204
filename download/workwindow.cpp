#include "download/workwindow.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "foundation/appservices.h"

namespace {

constexpr int rowHeight = 20;
constexpr int fontPoints = 12;

QTableWidget *makeGrid(QWidget *parent)
{
    auto *grid = new QTableWidget(WorkWindow::Rows, WorkWindow::Columns, parent);
    grid->setObjectName(QStringLiteral("ThreadsListBox"));
    grid->horizontalHeader()->hide();
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grid->verticalHeader()->setDefaultSectionSize(rowHeight);
    grid->setGridStyle(Qt::DotLine);
    grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid->setFocusPolicy(Qt::NoFocus);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    QFont font = grid->font();
    font.setPointSize(fontPoints);
    grid->setFont(font);
    return grid;
}

} // namespace

// A floating window that only shows: it never takes activation, so the window the person
// types in keeps its menus and keys while the Activity window is open. A tool window alone
// is kept above the program's other windows by some window managers only (it belongs to no
// one window), so it asks to stay on top as well.
WorkWindow::WorkWindow()
    : QWidget(nullptr,
        Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint
            | Qt::WindowDoesNotAcceptFocus | Qt::WindowStaysOnTopHint)
    , ThreadsListBox(makeGrid(this))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setObjectName(QStringLiteral("WorkWindow"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Activity"));
    // Only the width can change.
    resize(546, 100);
    setMinimumSize(64, 100);
    setMaximumSize(32000, 100);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ThreadsListBox);
    if (App())
        App()->SetWorkWindow(this);
    fillGrid();
}

WorkWindow::~WorkWindow() = default;

void WorkWindow::fillGrid()
{
    for (int i = 0; i < Rows * Columns; ++i) {
        const QString text = i < IdleCells ? QStringLiteral("Idle..") : QString();
        ThreadsListBox->setItem(i / Columns, i % Columns, new QTableWidgetItem(text));
    }
}

void WorkWindow::SetCell(int row, int column, const QString &text)
{
    if (row < 0 || row >= Rows || column < 0 || column >= Columns)
        return;
    ThreadsListBox->item(row, column)->setText(text);
}

void WorkWindow::Toggle()
{
    AppServices *const app = App();
    if (!app)
        return;
    if (auto *const open = dynamic_cast<QWidget *>(app->theWorkWindow())) {
        open->close();
        return;
    }
    (new WorkWindow())->show();
}

void WorkWindow::closeEvent(QCloseEvent *event)
{
    if (App() && App()->theWorkWindow() == this)
        App()->SetWorkWindow(nullptr);
    event->accept();
}
