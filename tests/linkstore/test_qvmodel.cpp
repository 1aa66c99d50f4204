#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "linkstore/qvmodel.h"
#include "platform/exceptions.h"
#include "tests/linkstore/recordingview.h"
#include "tests/support/qtprinters.h"
#include "tests/support/recordingprompts.h"

namespace {

const QString table = QStringLiteral("link");
const QString title = QStringLiteral("link.title");

// A model with the titles "a", "b", "c" at key values "0" to "2", and nothing sent yet.
struct ThreeRecords
{
    ThreeRecords()
    {
        for (const char *text : { "a", "b", "c" })
            model.NewRecord(table, { { title, text } });
        view.log.clear();
    }

    RecordingView view;
    QVModel model { &view };
};

} // namespace

TEST(QVModel, CursorStopsAtTheEndsAndStartsBeforeAnyRecord)
{
    RecordingView view;
    QVModel empty(&view);
    EXPECT_EQ(empty.Count(table), 0);
    EXPECT_EQ(empty.GetKeyValue(table), "-1");
    empty.MoveLast(table);
    EXPECT_EQ(empty.GetKeyValue(table), "-1");
    empty.MoveFirst(table);
    EXPECT_EQ(empty.GetKeyValue(table), "0");
    EXPECT_THROW(empty.GetDataForKey(title), OutOfBoundsException);

    ThreeRecords three;
    QVModel &model = three.model;
    model.MoveFirst(table);
    model.MovePrevious(table);
    EXPECT_EQ(model.GetKeyValue(table), "0");
    model.MoveNext(table);
    EXPECT_EQ(model.GetDataForKey(title), "b");
    model.MoveLast(table);
    model.MoveNext(table);
    EXPECT_EQ(model.GetKeyValue(table), "2");
    model.MoveTo(table, "1");
    EXPECT_EQ(model.GetDataForKey(title), "b");
    EXPECT_EQ(model.GetDataForKey("link.url"), "-");
    EXPECT_TRUE(view.log.isEmpty());
    EXPECT_TRUE(three.view.log.isEmpty());
}

TEST(QVModel, SetDataForKeyWritesTheNamedRecordAndLeavesTheCursor)
{
    ThreeRecords three;
    QVModel &model = three.model;
    model.MoveFirst(table);
    model.SetDataForKey(title, "2", "x");
    EXPECT_EQ(three.view.log, QStringList { "selected" });
    EXPECT_EQ(three.view.sender, &model);
    EXPECT_EQ(model.GetDataForKey(title), "a");
    model.MoveLast(table);
    EXPECT_EQ(model.GetDataForKey(title), "x");

    EXPECT_THROW(model.SetDataForKey(title, "3", "y"), OutOfBoundsException);
    EXPECT_EQ(three.view.log, QStringList { "selected" });
}

TEST(QVModel, NewRecordAppendsWithDefaultsAndTellsTheView)
{
    ThreeRecords three;
    QVModel &model = three.model;
    model.MoveFirst(table);
    model.SetDefaultsForRecord({ { title, "Unnamed" }, { "link.comment", "" } });
    model.NewRecord(table);
    model.NewRecord(table, { { title, "mine" }, { "link.url", "u" } });
    EXPECT_EQ(three.view.log, QStringList({ "changed", "changed" }));
    EXPECT_EQ(model.Count(table), 5);
    EXPECT_EQ(model.GetKeyValue(table), "0");
    model.MoveLast(table);
    // A default replaces a value given under the same key.
    EXPECT_EQ(model.GetDataForKey(title), "Unnamed");
    EXPECT_EQ(model.GetDataForKey("link.url"), "u");
}

TEST(QVModel, DeleteRemovesTheNamedRecord)
{
    ThreeRecords three;
    QVModel &model = three.model;
    model.DeleteSelectedRecord(table, "1");
    EXPECT_EQ(three.view.log, QStringList { "changed" });
    EXPECT_EQ(model.Count(table), 2);
    EXPECT_EQ(model.GetDataForKey(title), "c");

    EXPECT_THROW(model.DeleteSelectedRecord(table, "5"), OutOfBoundsException);
    model.DeleteSelectedRecord(table, "1");
    EXPECT_EQ(model.Count(table), 1);
    // The cursor stands past the end after the last record went.
    EXPECT_THROW(model.GetDataForKey(title), OutOfBoundsException);
    model.DeleteSelectedRecord(table, "0");
    three.view.log.clear();
    model.DeleteSelectedRecord(table, "0");
    EXPECT_TRUE(three.view.log.isEmpty());
}

TEST(QVModel, CloneIsNotSupportedInMemoryAndAModelWithoutViewTellsNobody)
{
    RecordingPrompts prompts;
    QVModel model;
    model.NewRecord(table, { { title, "a" } });
    model.CloneSelectedRecord(table, "0");
    model.SetDataForKey(title, "0", "b");
    model.DeleteSelectedRecord(table, "0");
    EXPECT_EQ(model.Count(table), 0);
    EXPECT_EQ(prompts.log, QStringList { "MsgBox: Clone for pure model not supported" });
}
