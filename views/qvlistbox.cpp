#include "views/qvlistbox.h"

#include <QHeaderView>
#include <QLabel>
#include <QPointer>

#include "linkstore/qvmodel.h"
#include "platform/exceptions.h"
#include "platform/unhandledfailure.h"
#include "views/qvbevelbutton.h"
#include "views/qvslaveview.h"

namespace {

const QString addRecord = QStringLiteral("QVL.AddRecord");
const QString deleteSelectedRecord = QStringLiteral("QVL.DeleteSelectedRecord");
const QString cloneRecord = QStringLiteral("QVL.CloneRecord");

// A control's value is always a text, an empty one included; a null array would be stored
// as no value at all.
QByteArray textBytes(const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    return bytes.isNull() ? QByteArray("", 0) : bytes;
}

} // namespace

QVListBox::QVListBox(QWidget *parent)
    : QTableWidget(parent)
    , myModel(std::make_unique<QVModel>(this))
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this,
        [this] { RunGuarded([this] { UpdateAllControls(); }); });
}

// The table's own teardown changes the selection; by then the slaves may be gone.
QVListBox::~QVListBox()
{
    selectionModel()->disconnect(this);
}

void QVListBox::SetDataKeys(const QStringList &keys)
{
    myDataKeys = keys;
}

void QVListBox::SetTableKey(const QString &key)
{
    myTableKey = key;
}

void QVListBox::AttachSlaveControl(int index, QVSlaveView *slave, const QString &key)
{
    if (myClientControls.size() <= index)
        myClientControls.resize(index + 1);
    myClientControls[index] = slave;
    if (!slave)
        throw NilObjectException(QStringLiteral("QVListBox.AttachSlaveControl: no control"));
    slave->AttachMasterView(this, key);
}

void QVListBox::AttachAddButton(QVBevelButton *button)
{
    myAddButton = button;
    button->AttachTargetAndMessage(this, addRecord);
}

void QVListBox::AttachDeleteButton(QVBevelButton *button)
{
    myDeleteButton = button;
    button->AttachTargetAndMessage(this, deleteSelectedRecord);
}

void QVListBox::AttachCloneButton(QVBevelButton *button)
{
    myCloneButton = button;
    button->AttachTargetAndMessage(this, cloneRecord);
}

void QVListBox::AttachCountInfoField(QLabel *field)
{
    myCountInfoField = field;
}

void QVListBox::AttachHelpText(QLabel *text)
{
    myHelpText = text;
}

void QVListBox::SetModel(std::unique_ptr<QVModel> model)
{
    myModel = std::move(model);
    NotifyModelChanged(nullptr);
}

// Rows that stand for a record are rewritten in place, never removed and added again, so
// the selected row keeps its index. The model's cursor is moved once past every row and
// never back.
void QVListBox::UpdateView()
{
    addHiddenColumns();
    myModel->MoveFirst(myTableKey);
    int row = 0;
    for (; row < myModel->Count(myTableKey); ++row) {
        if (rowCount() <= row)
            insertRow(row);
        fillRow(row);
        myModel->MoveNext(myTableKey);
    }
    removeSurplusRows(row);
    showCount();
    showHelpTextWhenEmpty();
}

void QVListBox::fillRow(int row)
{
    cellAt(row, 0)->setData(Qt::UserRole, myModel->GetKeyValue(myTableKey));
    for (qsizetype column = 0; column < myDataKeys.size(); ++column)
        setCell(row, int(column), myModel->GetDataForKey(myDataKeys.at(column)));
}

// When the selected row goes, no row is selected: the selection is dropped first, since a
// table in single selection would move it to a neighbour, whose record the user never
// chose.
void QVListBox::removeSurplusRows(int count)
{
    if (SelectedRow() >= count)
        selectionModel()->clear();
    for (int row = rowCount() - 1; row >= count; --row)
        removeRow(row);
}

void QVListBox::setCell(int row, int column, const QByteArray &value)
{
    cellAt(row, column)->setText(QString::fromUtf8(value));
}

QTableWidgetItem *QVListBox::cellAt(int row, int column)
{
    QTableWidgetItem *cell = item(row, column);
    if (!cell) {
        cell = new QTableWidgetItem;
        cell->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        setItem(row, column, cell);
    }
    return cell;
}

void QVListBox::addHiddenColumns()
{
    while (columnCount() < myDataKeys.size()) {
        insertColumn(columnCount());
        setColumnHidden(columnCount() - 1, true);
    }
}

void QVListBox::showCount()
{
    if (!myCountInfoField)
        return;
    const int count = myModel->Count(myTableKey);
    // No singular: one record reads "1 items".
    myCountInfoField->setText(count == 0 ? QStringLiteral("No items")
                                         : QString::number(count) + QStringLiteral(" items"));
}

void QVListBox::showHelpTextWhenEmpty()
{
    if (myHelpText)
        myHelpText->setVisible(rowCount() == 0);
}

void QVListBox::UpdateAllControls()
{
    const int row = SelectedRow();
    enableButtons(row >= 0);
    if (row < 0) {
        for (QVSlaveView *slave : std::as_const(myClientControls)) {
            if (!slave)
                continue;
            slave->DisableNotifications();
            slave->ShowNoRecord();
        }
    } else {
        myModel->MoveTo(myTableKey, keyValueOf(row));
        for (qsizetype index = 0; index < myClientControls.size(); ++index) {
            if (myClientControls.at(index))
                fillSlave(index);
        }
    }
    showHelpTextWhenEmpty();
}

// Silenced while it is filled, so that filling never writes back.
void QVListBox::fillSlave(qsizetype index)
{
    QVSlaveView *slave = myClientControls.at(index);
    slave->DisableNotifications();
    slave->ShowValue(storedValue(index));
    slave->EnableNotifications();
}

QString QVListBox::storedValue(qsizetype index) const
{
    return QString::fromUtf8(myModel->GetDataForKey(dataKey(index)));
}

void QVListBox::enableButtons(bool rowSelected)
{
    if (myAddButton)
        myAddButton->setEnabled(true);
    if (myDeleteButton)
        myDeleteButton->setEnabled(rowSelected);
    if (myCloneButton)
        myCloneButton->setEnabled(rowSelected);
}

int QVListBox::SelectedRow() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void QVListBox::NotifySlaveChanged(QVSlaveView *control)
{
    const int row = SelectedRow();
    if (!control || row < 0)
        return;
    const QString keyValue = keyValueOf(row);
    for (qsizetype index = 0; index < myClientControls.size(); ++index) {
        if (myClientControls.at(index) != control)
            continue;
        myModel->SetDataForKey(dataKey(index), keyValue, textBytes(control->CurrentValue()));
    }
    // The record was gone and the model refilled the list: the slaves show what the
    // selected row stands for now, so that a further change goes where it is seen.
    if (SelectedRow() < 0 || keyValueOf(SelectedRow()) != keyValue) {
        UpdateAllControls();
        return;
    }
    for (qsizetype index = 0; index < myClientControls.size(); ++index) {
        if (myClientControls.at(index) == control && control->CurrentValue() != storedValue(index))
            showStoredValue(index);
    }
}

// A value that the model could not store (it has told why): the slave shows the stored one
// again, so that nothing on the screen is lost unseen when the program ends. Silencing the
// slave disables it for a moment, which would move the window's input focus on: it is put
// back. The window's own, since the message box may have the application's.
void QVListBox::showStoredValue(qsizetype index)
{
    const QPointer<QWidget> focused = window()->focusWidget();
    fillSlave(index);
    if (focused)
        focused->setFocus();
}

void QVListBox::NotifyModelChanged(QVModel *)
{
    UpdateView();
}

void QVListBox::NotifyModelSelectedDataChanged(QVModel *)
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    for (qsizetype column = 0; column < myDataKeys.size(); ++column)
        setCell(row, int(column), myModel->GetDataForKey(myDataKeys.at(column)));
}

// Delete and clone name the selected row's record, not the model's cursor, which a refill
// leaves past the end (after "+", for one).
void QVListBox::PerformAction(QObject *, const QString &message)
{
    if (message == addRecord) {
        myModel->NewRecord(myTableKey);
        return;
    }
    if (message != deleteSelectedRecord && message != cloneRecord)
        return;
    const int row = SelectedRow();
    if (row < 0)
        return;
    if (message == deleteSelectedRecord)
        myModel->DeleteSelectedRecord(myTableKey, keyValueOf(row));
    else
        myModel->CloneSelectedRecord(myTableKey, keyValueOf(row));
    UpdateAllControls();
}

QString QVListBox::keyValueOf(int row) const
{
    return item(row, 0)->data(Qt::UserRole).toString();
}

const QString &QVListBox::dataKey(qsizetype index) const
{
    if (index >= myDataKeys.size())
        throw OutOfBoundsException(
            QStringLiteral("QVListBox: no data key for slave %1").arg(index));
    return myDataKeys.at(index);
}
