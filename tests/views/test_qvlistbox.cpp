#include <gtest/gtest.h>

#include <QLabel>
#include <QSpinBox>

#include "linkstore/qvmodel.h"
#include "platform/exceptions.h"
#include "platform/unhandledfailure.h"
#include "tests/support/qtprinters.h"
#include "views/qvbevelbutton.h"
#include "views/qvcheckbox.h"
#include "views/qveditfield.h"
#include "views/qvlistbox.h"
#include "views/qvpopupmenu.h"
#include "views/qvslavecontrol.h"
#include "views/qvstatictext.h"

namespace {

const QString table = QStringLiteral("t");

// An in-memory model that counts the writes that reach it. Made unreadable, it answers as the
// database model does when the file is locked: it reads no records, its values are no stored
// values, and it writes nothing.
class CountingModel final : public QVModel
{
public:
    using QVModel::QVModel;

    void SetDataForKey(
        const QString &key, const QString &keyValue, const QByteArray &value) override
    {
        ++writes;
        if (!unreadable)
            QVModel::SetDataForKey(key, keyValue, value);
    }
    bool LastReadSucceeded(const QString &) const override { return !unreadable; }
    QByteArray GetDataForKey(const QString &key) const override
    {
        return unreadable ? QByteArrayLiteral("(NULL)") : QVModel::GetDataForKey(key);
    }

    int writes = 0;
    bool unreadable = false;
};

// A list bound as a window binds it: one slave of each kind under the data keys "a" to "d",
// the three buttons, a count field and a help text.
class BoundList : public ::testing::Test
{
protected:
    BoundList()
    {
        list->setColumnCount(2);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->SetDataKeys({ "a", "b", "c", "d" });
        list->SetTableKey(table);
        menu->addItems({ "two", "one", "two" });
        list->AttachSlaveControl(0, field, "a");
        list->AttachSlaveControl(1, text, "b");
        list->AttachSlaveControl(2, box, "c");
        list->AttachSlaveControl(3, menu, "d");
        list->AttachAddButton(add);
        list->AttachDeleteButton(remove);
        list->AttachCloneButton(clone);
        list->AttachCountInfoField(count);
        list->AttachHelpText(help);
        auto owned = std::make_unique<CountingModel>(list);
        model = owned.get();
        list->SetModel(std::move(owned));
    }

    void addRecords(const QList<QVRecord> &records)
    {
        for (const QVRecord &record : records)
            model->NewRecord(table, record);
    }

    void expectSlavesEnabled(bool enabled)
    {
        for (QWidget *slave : std::initializer_list<QWidget *> { field, text, box, menu })
            EXPECT_EQ(slave->isEnabled(), enabled) << slave->metaObject()->className();
        EXPECT_EQ(remove->isEnabled(), enabled);
        EXPECT_EQ(clone->isEnabled(), enabled);
        EXPECT_TRUE(add->isEnabled());
    }

    QWidget window;
    QVListBox *list = new QVListBox(&window);
    QVEditField *field = new QVEditField(&window);
    QVStaticText *text = new QVStaticText(&window);
    QVCheckBox *box = new QVCheckBox(&window);
    QVPopupMenu *menu = new QVPopupMenu(&window);
    QVBevelButton *add = new QVBevelButton(&window);
    QVBevelButton *remove = new QVBevelButton(&window);
    QVBevelButton *clone = new QVBevelButton(&window);
    QLabel *count = new QLabel(&window);
    QLabel *help = new QLabel(&window);
    CountingModel *model = nullptr;
};

QVRecord record(const char *a, const char *b = "", const char *c = "", const char *d = "")
{
    return { { "a", a }, { "b", b }, { "c", c }, { "d", d } };
}

TEST_F(BoundList, CountAndHelpTextFollowTheRecords)
{
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_EQ(count->text(), "No items");
    EXPECT_FALSE(help->isHidden());

    addRecords({ record("first") });
    EXPECT_EQ(count->text(), "1 items");
    EXPECT_TRUE(help->isHidden());

    addRecords({ record("second"), record("third") });
    EXPECT_EQ(count->text(), "3 items");
    EXPECT_EQ(list->item(2, 0)->text(), "third");
    EXPECT_EQ(list->item(2, 0)->data(Qt::UserRole).toString(), "2") << "key value kept";
    EXPECT_EQ(list->item(2, 3)->text(), "") << "every data key has a cell";
}

// Each kind shows the value its own way; filling writes nothing back, and no selection
// clears and silences every slave.
TEST_F(BoundList, SelectionFillsOrClearsEverySlaveKind)
{
    addRecords({ record("title", "shown", "true", "two"), record("other", "", "TRUE", "none") });

    list->selectRow(0);
    EXPECT_EQ(field->text(), "title");
    EXPECT_EQ(text->text(), "shown");
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(menu->currentIndex(), 2) << "the last row with the text";
    expectSlavesEnabled(true);

    list->selectRow(1);
    EXPECT_EQ(field->text(), "other");
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(menu->currentIndex(), -1);
    EXPECT_EQ(model->writes, 0);

    list->clearSelection();
    EXPECT_EQ(field->text(), "");
    EXPECT_EQ(text->text(), "");
    EXPECT_FALSE(box->isChecked());
    EXPECT_EQ(menu->currentIndex(), -1);
    expectSlavesEnabled(false);
    EXPECT_EQ(model->writes, 0);
}

TEST_F(BoundList, SlaveChangesAreWrittenToTheSelectedRecordAndItsRow)
{
    addRecords({ record("first", "", "false", "one"), record("second") });
    list->selectRow(0);

    box->click();
    menu->setCurrentIndex(0);
    field->setText("renamed");

    EXPECT_EQ(model->writes, 3);
    model->MoveTo(table, "0");
    EXPECT_EQ(model->GetDataForKey("c"), "true");
    EXPECT_EQ(model->GetDataForKey("d"), "two");
    EXPECT_EQ(model->GetDataForKey("a"), "renamed");
    EXPECT_EQ(list->item(0, 0)->text(), "renamed");
    EXPECT_EQ(list->item(0, 3)->text(), "two");
    EXPECT_EQ(list->item(1, 0)->text(), "second");

    // A control without a text gives an empty one, never "no value".
    menu->setCurrentIndex(-1);
    field->setText(QString());
    model->MoveTo(table, "0");
    for (const char *key : { "a", "d" }) {
        EXPECT_TRUE(model->GetDataForKey(key).isEmpty()) << key;
        EXPECT_FALSE(model->GetDataForKey(key).isNull()) << key;
    }
}

// What the model could not read is neither shown nor written back: the rows stay as last read,
// and a field shows, or gets back, its row's last value read.
TEST_F(BoundList, WhatTheModelCannotReadIsNeitherShownNorWrittenBack)
{
    addRecords({ record("first"), record("second"), record("third") });
    list->selectRow(1);
    model->unreadable = true;

    model->NewRecord(table, record("added"));
    EXPECT_EQ(list->rowCount(), 3);
    EXPECT_EQ(count->text(), "3 items");
    EXPECT_EQ(list->item(1, 0)->text(), "second");

    field->setText("secondX");
    EXPECT_EQ(field->text(), "second");
    EXPECT_EQ(list->item(1, 0)->text(), "second");
    field->setText("secondY");
    EXPECT_EQ(field->text(), "second");

    list->selectRow(0);
    EXPECT_EQ(field->text(), "first");
    EXPECT_EQ(text->text(), "");

    model->unreadable = false;
    field->setText("firstZ");
    model->MoveTo(table, "0");
    EXPECT_EQ(model->GetDataForKey("a"), "firstZ");
    model->MoveTo(table, "1");
    EXPECT_EQ(model->GetDataForKey("a"), "second");
    EXPECT_EQ(model->writes, 3);
}

// Bytes that are not UTF-8 are Latin-1 (Windows-1252) text: shown as their characters, and
// an edit stores the edited text, in UTF-8.
TEST_F(BoundList, ATextThatIsNotUtf8ShowsAndEditsAsItsCharacters)
{
    addRecords({ record("Caf\xe9 \x80 na\xefve") });
    EXPECT_EQ(list->item(0, 0)->text(), QString::fromUtf8("Café € naïve"));
    list->selectRow(0);
    EXPECT_EQ(field->text(), QString::fromUtf8("Café € naïve"));
    field->setText(field->text() + "!");
    model->MoveTo(table, "0");
    EXPECT_EQ(model->GetDataForKey("a"), "Caf\xc3\xa9 \xe2\x82\xac na\xc3\xafve!");
    EXPECT_EQ(list->item(0, 0)->text(), QString::fromUtf8("Café € naïve!"));
}

TEST_F(BoundList, CommandsKeepOrDropTheSelectionAsTheRowsGo)
{
    addRecords({ record("one"), record("two"), record("three") });
    list->selectRow(1);

    list->PerformAction(add, "QVL.AddRecord");
    EXPECT_EQ(list->rowCount(), 4);
    EXPECT_EQ(list->SelectedRow(), 1);
    EXPECT_EQ(field->text(), "two");

    list->PerformAction(add, "QVL.Unknown");
    EXPECT_EQ(list->rowCount(), 4);

    list->PerformAction(remove, "QVL.DeleteSelectedRecord");
    EXPECT_EQ(list->rowCount(), 3);
    EXPECT_EQ(list->SelectedRow(), 1);
    EXPECT_EQ(field->text(), "three") << "the row shows the record that followed";
    expectSlavesEnabled(true);

    // The last row goes: no neighbour takes its place.
    list->selectRow(2);
    list->PerformAction(remove, "QVL.DeleteSelectedRecord");
    EXPECT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->SelectedRow(), -1);
    EXPECT_EQ(field->text(), "");
    expectSlavesEnabled(false);
    EXPECT_EQ(model->writes, 0);
}

// A kind of bound control that the list was not written for: a spin box holding a number.
class QVSpinBox final : public QVSlaveControl<QSpinBox>
{
public:
    explicit QVSpinBox(QWidget *parent)
        : QVSlaveControl(parent)
    {
        connect(this, &QSpinBox::valueChanged, this, [this] { ReportChange(); });
    }

    void ShowValue(const QString &value) override { setValue(value.toInt()); }
    QString CurrentValue() const override { return QString::number(value()); }
};

TEST(ListBinding, FillsReadsAndClearsAKindOfSlaveThatItDoesNotKnow)
{
    QWidget window;
    auto *list = new QVListBox(&window);
    auto *spin = new QVSpinBox(&window);
    list->setColumnCount(1);
    list->SetDataKeys({ "n" });
    list->SetTableKey(table);
    list->AttachSlaveControl(0, spin, "n");
    list->GetModel()->NewRecord(table, { { "n", "7" } });
    list->GetModel()->NewRecord(table, { { "n", "3" } });

    list->selectRow(0);
    EXPECT_EQ(spin->value(), 7);
    EXPECT_TRUE(spin->isEnabled());
    spin->setValue(12);
    EXPECT_EQ(list->item(0, 0)->text(), "12");
    list->selectRow(1);
    EXPECT_EQ(spin->value(), 3);
    list->clearSelection();
    EXPECT_EQ(spin->value(), 0);
    EXPECT_FALSE(spin->isEnabled());
    list->selectRow(0);
    EXPECT_EQ(spin->value(), 12);
}

// A slave without a data key is a fault of the binding; the selection event that finds it
// hands the failure to the application instead of letting it cross Qt's dispatch.
TEST(ListFailures, FailureInASelectionEventReachesTheUnhandledExceptionPath)
{
    std::exception_ptr caught;
    UnhandledFailure::Install([&caught](std::exception_ptr e) { caught = e; });
    QVEditField first;
    QVEditField second;
    QVListBox list;
    list.setColumnCount(1);
    list.SetDataKeys({ "a" });
    list.SetTableKey(table);
    list.AttachSlaveControl(0, &first, "a");
    list.AttachSlaveControl(1, &second, "b");
    list.GetModel()->NewRecord(table, record("x"));

    list.selectRow(0);
    UnhandledFailure::Install({});
    ASSERT_TRUE(caught);
    EXPECT_THROW(std::rethrow_exception(caught), OutOfBoundsException);
    EXPECT_EQ(first.text(), "x");
}

} // namespace
