#pragma once

#include <memory>

#include <QList>
#include <QStringList>
#include <QTableWidget>

#include "views/qvactiontarget.h"
#include "views/qvmasterview.h"
#include "views/qvview.h"

class QLabel;
class QVBevelButton;
class QVModel;
class QVSlaveView;

// A list that shows the records of its model as rows and keeps its bound controls (its
// slaves) in step with the selected row: selecting a row fills the slaves from that record,
// and a change of a slave is written into the model at once; there is no save step. It
// also carries out the commands of its add, delete and clone buttons and keeps a count text
// and a help text up to date.
//
// Row i stands for the model's i-th record: its first cell keeps the record's key value
// (Qt::UserRole), and column j holds the value of data key j. A data key beyond the columns
// that the layout shows gets a hidden column, so every value has a cell.
//
// The list owns its model; the slaves, buttons and texts belong to the window.
class QVListBox final : public QTableWidget,
                        public QVMasterView,
                        public QVView,
                        public QVActionTarget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(QVListBox)

public:
    // Starts with an empty in-memory model.
    explicit QVListBox(QWidget *parent = nullptr);
    ~QVListBox() override;

    // The data keys ("link.title") of column j and of slave j.
    void SetDataKeys(const QStringList &keys);
    // The name under which the model keeps the records that the list shows ("link").
    void SetTableKey(const QString &key);
    // Puts the slave at the index (replacing one there) and binds it to this list; the
    // key goes only to the slave, the list uses the data key of the index.
    void AttachSlaveControl(int index, QVSlaveView *slave, const QString &key);
    void AttachAddButton(QVBevelButton *button);
    void AttachDeleteButton(QVBevelButton *button);
    void AttachCloneButton(QVBevelButton *button);
    void AttachCountInfoField(QLabel *field);
    // Shown exactly while the list has no rows.
    void AttachHelpText(QLabel *text);

    // Takes the model (releasing the one before) and fills the rows from it.
    void SetModel(std::unique_ptr<QVModel> model);
    QVModel *GetModel() const { return myModel.get(); }

    // Refills every row from the model, then the count and help texts.
    void UpdateView();
    // Fills the slaves from the selected row's record, or clears and silences them when no
    // row is selected, and enables the buttons to match.
    void UpdateAllControls();
    // The selected row, -1 for none.
    int SelectedRow() const;

    void NotifySlaveChanged(QVSlaveView *control) override;
    void NotifyModelChanged(QVModel *model) override;
    void NotifyModelSelectedDataChanged(QVModel *model) override;
    // "QVL.AddRecord", "QVL.DeleteSelectedRecord", "QVL.CloneRecord"; other messages do
    // nothing.
    void PerformAction(QObject *sender, const QString &message) override;

private:
    void fillRow(int row);
    void removeSurplusRows(int count);
    void setCell(int row, int column, const QByteArray &value);
    QTableWidgetItem *cellAt(int row, int column);
    void addHiddenColumns();
    void showCount();
    void showHelpTextWhenEmpty();
    void enableButtons(bool rowSelected);
    void fillSlave(qsizetype index);
    template <typename Change> void keepingFocus(Change change);
    // The value of slave index's data key at the model's current record, as text.
    QString storedValue(qsizetype index) const;
    QString keyValueOf(int row) const;
    const QString &dataKey(qsizetype index) const;

    QList<QVSlaveView *> myClientControls;
    QVBevelButton *myAddButton = nullptr;
    QVBevelButton *myDeleteButton = nullptr;
    QVBevelButton *myCloneButton = nullptr;
    std::unique_ptr<QVModel> myModel;
    QStringList myDataKeys;
    QLabel *myCountInfoField = nullptr;
    QString myTableKey;
    QLabel *myHelpText = nullptr;
    // How often the rows were filled from records read anew.
    int myRefills = 0;
};
