#pragma once

#include <QStyledItemDelegate>

// Paints the Link Manager's list: rows alternate between white and a light blue from a
// white first row, the selected row is marked over them, and the first column shows the
// link's title in bold over its link pattern. The second column and the comment show
// nothing.
class LinkCellPainter final : public QStyledItemDelegate
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LinkCellPainter)

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
        const QModelIndex &index) const override;

private:
    static void QueriesListBox_CellBackgroundPaint(
        QPainter &painter, const QStyleOptionViewItem &option, int row);
    static void QueriesListBox_CellTextPaint(
        QPainter &painter, const QStyleOptionViewItem &option, const QModelIndex &index);
};
