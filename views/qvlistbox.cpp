#include "views/qvlistbox.h"

#include <QHeaderView>
#include <QLabel>
#include <QPointer>

#include "linkstore/qvmodel.h"
#include "platform/decodetext.h"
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
// never back. When the records could not be read (the model has told why), the rows stay
// as they were: they show the last values read, and an empty list would invite new links.
void QVListBox::UpdateView()
{
    addHiddenColumns();
    myModel->MoveFirst(myTableKey);
    if (!myModel->LastReadSucceeded(myTableKey))
        return;
    ++myRefills;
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
    cellAt(row, column)->setText(DecodeText(value));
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

// What the model could not read is never shown as a value: the selected row's cell holds the
// value read last.
QString QVListBox::storedValue(qsizetype index) const
{
    const QString &key = dataKey(index);
    if (myModel->LastReadSucceeded(myTableKey))
        return DecodeText(myModel->GetDataForKey(key));
    const QTableWidgetItem *cell = item(SelectedRow(), int(index));
    return cell ? cell->text() : QString();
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

// Silencing a slave disables it for a moment, which would move the window's input focus on:
// it is put back. The window's own, since a message box may have the application's.
template <typename Change> void QVListBox::keepingFocus(Change change)
{
    const QPointer<QWidget> focused = window()->focusWidget();
    change();
    if (focused)
        focused->setFocus();
}

void QVListBox::NotifySlaveChanged(QVSlaveView *control)
{
    const int row = SelectedRow();
    if (!control || row < 0)
        return;
    const QString keyValue = keyValueOf(row);
    const int refills = myRefills;
    for (qsizetype index = 0; index < myClientControls.size(); ++index) {
        if (myClientControls.at(index) != control)
            continue;
        myModel->SetDataForKey(dataKey(index), keyValue, textBytes(control->CurrentValue()));
    }
    // The model read the records anew (another program had changed them): the slaves show
    // what the selected row stands for now, so that a further change goes where it is seen.
    if (myRefills != refills) {
        keepingFocus([this] { UpdateAllControls(); });
        return;
    }
    // A value that the model could not store (it has told why): the slave shows the stored one
    // again, so that nothing on the screen is lost unseen when the program ends.
    for (qsizetype index = 0; index < myClientControls.size(); ++index) {
        if (myClientControls.at(index) == control && control->CurrentValue() != storedValue(index))
            keepingFocus([this, index] { fillSlave(index); });
    }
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
