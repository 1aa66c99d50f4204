#include "views/linkcellpainter.h"

#include <QPainter>

namespace {

const QColor oddRowColour(0xE1, 0xEB, 0xFF);
constexpr int textIndent = 4;

} // namespace

void LinkCellPainter::paint(
    QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    painter->save();
    painter->setClipRect(option.rect);
    QueriesListBox_CellBackgroundPaint(*painter, option, index.row());
    if (index.column() == 0)
        QueriesListBox_CellTextPaint(*painter, option, index);
    painter->restore();
}

void LinkCellPainter::QueriesListBox_CellBackgroundPaint(
    QPainter &painter, const QStyleOptionViewItem &option, int row)
{
    painter.fillRect(option.rect, row % 2 == 1 ? oddRowColour : QColor(Qt::white));
    if (option.state.testFlag(QStyle::State_Selected))
        painter.fillRect(option.rect, option.palette.brush(QPalette::Highlight));
}

// Two lines, each uncut and unwrapped: the cell's clip cuts off what is wider. The first
// baseline lies one text height below the cell's top, the second two.
void LinkCellPainter::QueriesListBox_CellTextPaint(
    QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index)
{
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    painter.setPen(option.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    const int textHeight = option.fontMetrics.height();
    const int left = option.rect.left() + textIndent;
    QFont bold = option.font;
    bold.setBold(true);
    painter.setFont(bold);
    painter.drawText(QPoint(left, option.rect.top() + textHeight), index.data().toString());
    painter.setFont(option.font);
    painter.drawText(QPoint(left, option.rect.top() + 2 * textHeight),
        index.siblingAtColumn(1).data().toString());
}
