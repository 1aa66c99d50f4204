// The SQL layer against real database files in a temporary folder.
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "platform/buildfilelock.h"
#include "platform/database.h"
#include "platform/databaserecord.h"
#include "platform/recordset.h"
#include "platform/regularfile.h"
#include "tests/support/unprivilegedrerun.h"

// Checks what the database classes promise by writing through one object and reading back through
// another. The fixture creates Links.db with an empty link table before a test body runs; the body
// then writes through Database or a RecordSet and compares titles, whole rows, error codes or the
// folder's listing. Many tests read over a second connection, so they see what reached the file
// and not what the writing object holds in memory. PrintTo stands in the global namespace because
// googletest finds it there for QByteArray; it prints null as "null" and an empty value as "0x",
// two values that QByteArray's == treats as equal.
void PrintTo(const QByteArray &bytes, std::ostream *out)
{
    *out << (bytes.isNull() ? "null" : "0x" + bytes.toHex().toStdString());
}

namespace {

// The columns title, url and comment have no type, so SQLite stores a bound value without
// converting it. Declaring rowid as a column makes "select *" return it as field 4; record sets
// need it in the result to find the row they write.
const QString createLinkTable
    = QStringLiteral("create table link( title, url, comment, rowid INTEGER PRIMARY KEY)");
// The order matters: rowids rise with each insert here, so row positions in the tests follow the
// order of insertion.
const QString selectLinks = QStringLiteral("select * from link order by rowid");

// Turns the message into a std::string, which can be streamed into a googletest assertion.
std::string text(const Database &db)
{
    return db.ErrorMessage().toStdString();
}

// Every column of every row, to compare whole tables.
QList<QList<QByteArray>> rowsOf(RecordSet &records)
{
    // Walking the set moves its cursor and leaves it past the last row, so a caller that goes on
    // using the set has to position it again. A set without rows gives an empty list.
    QList<QList<QByteArray>> rows;
    for (records.MoveFirst(); !records.AtEnd(); records.MoveNext()) {
        QList<QByteArray> &row = rows.emplace_back();
        // Field positions start at 1, as the columns of the link table do: title is 1 and rowid is
        // 4. The loop therefore includes FieldCount itself.
        for (qsizetype position = 1; position <= records.FieldCount(); ++position)
            row.append(records.Field(position));
    }
    return rows;
}

class DatabaseTest : public ::testing::Test
{
protected:
    // A failed ASSERT in SetUp makes googletest skip the test body, so the tests can rely on an
    // open database that has the link table.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(db.Create(path("Links.db"))) << text(db);
        ASSERT_TRUE(db.Execute(createLinkTable)) << text(db);
    }

    QString path(const QString &name) const { return dir.filePath(name); }

    // Leaves comment unset, so it is stored as SQL NULL, and lets SQLite choose the rowid. A
    // failed ASSERT here returns from this helper only: the test is marked as failed but its body
    // goes on.
    void insertLink(Database &into, const QByteArray &title, const QByteArray &url = "u")
    {
        DatabaseRecord record;
        record.SetColumn(QStringLiteral("title"), title);
        record.SetColumn(QStringLiteral("url"), url);
        ASSERT_TRUE(into.InsertRecord(QStringLiteral("link"), record)) << text(into);
    }

    void insertLinks(std::initializer_list<const char *> titles)
    {
        for (const char *title : titles)
            insertLink(db, title);
    }

    // Uses EXPECT because ASSERT can only be used in functions that return void. After a failed
    // select the result is null, which is why the tests assert on it before they use it.
    std::shared_ptr<RecordSet> select(Database &from, const QString &sql = selectLinks)
    {
        std::shared_ptr<RecordSet> records = from.Select(sql);
        EXPECT_TRUE(records) << text(from);
        return records;
    }

    // Runs a new select at each call, so the list shows what the given connection can read at that
    // moment and not what an earlier record set holds.
    QList<QByteArray> titles(Database &from)
    {
        QList<QByteArray> result;
        const auto records = select(from);
        for (records->MoveFirst(); !records->AtEnd(); records->MoveNext())
            result.append(records->Field(QStringLiteral("title")));
        return result;
    }

    // A second connection to the same file, as another part of the program would have.
    std::unique_ptr<Database> openSecond()
    {
        // Opened with Open and not Create: the file must already exist, and the tests that use
        // this compare what two connections see of it.
        auto second = std::make_unique<Database>();
        EXPECT_TRUE(second->Open(path("Links.db"))) << text(*second);
        return second;
    }

    // Declared before db so that it is destroyed after it: members go in reverse order, and the
    // database is closed before the temporary folder is removed.
    QTemporaryDir dir;
    Database db;
};

TEST_F(DatabaseTest, SelectsInsertedRecordsWithFieldsByNameAndPosition)
{
    EXPECT_TRUE(QFile::exists(path("Links.db")));
    DatabaseRecord record;
    record.SetColumn(QStringLiteral("title"), "first");
    record.SetColumn(QStringLiteral("url"), "http://a/%1d.jpg");
    record.SetColumn(QStringLiteral("TITLE"), "replaced"); // same column, other case
    ASSERT_TRUE(db.InsertRecord(QStringLiteral("link"), record)) << text(db);
    // A record without columns is still a valid insert. It makes row 2, in which everything but
    // the rowid is NULL.
    ASSERT_TRUE(db.InsertRecord(QStringLiteral("link"), DatabaseRecord())) << text(db);

    const auto records = select(db);
    ASSERT_TRUE(records);
    EXPECT_EQ(db.ErrorCode(), 0);
    EXPECT_EQ(records->RecordCount(), 2);
    ASSERT_EQ(records->FieldCount(), 4);
    const QStringList names { "title", "url", "comment", "rowid" };
    for (qsizetype position = 1; position <= 4; ++position)
        EXPECT_EQ(records->FieldName(position), names.at(position - 1));
    // Valid positions are 1 to 4; the neighbours on both sides, 0 and 5, give an empty name and
    // not an error.
    EXPECT_EQ(records->FieldName(0), QString());
    EXPECT_EQ(records->FieldName(5), QString());

    EXPECT_EQ(records->Field(QStringLiteral("title")), QByteArray("replaced"));
    EXPECT_EQ(records->Field(1), QByteArray("replaced"));
    EXPECT_EQ(records->Field(QStringLiteral("URL")), QByteArray("http://a/%1d.jpg"));
    // Values come back as bytes whatever their storage type, so the integer key 1 reads as the
    // text "1".
    EXPECT_EQ(records->Field(QStringLiteral("rowid")), QByteArray("1"));
    EXPECT_TRUE(records->Field(QStringLiteral("comment")).isNull()); // never set: SQL NULL
    EXPECT_TRUE(records->Field(QStringLiteral("missing")).isNull());
    EXPECT_TRUE(records->Field(9).isNull());
    records->MoveNext();
    EXPECT_TRUE(records->Field(QStringLiteral("title")).isNull());
    EXPECT_EQ(records->Field(4), QByteArray("2"));

    // A closed set behaves like one without rows or columns, so a loop that runs until AtEnd ends
    // at once.
    records->Close();
    EXPECT_EQ(records->RecordCount(), 0);
    EXPECT_EQ(records->FieldCount(), 0);
    EXPECT_TRUE(records->AtEnd());
}

TEST_F(DatabaseTest, CursorStopsAtBothEnds)
{
    insertLinks({ "a", "b", "c" });
    const auto records = select(db);
    ASSERT_TRUE(records);
    EXPECT_EQ(records->Field(1), QByteArray("a")); // a new set stands on its first row

    // One cursor move and the state expected after it. The steps share one record set, so each
    // starts where the one before it stopped and their order is part of the test.
    struct Step
    {
        void (RecordSet::*move)();
        QByteArray title; // null: no current record
        bool atBeginning;
        bool atEnd;
    };
    // With rows a, b and c the cursor has five places: before a, on a, b or c, and after c. The
    // first MovePrevious leaves a for the place before it and the second changes nothing, so a
    // single MoveNext is enough to stand on a again. The same holds at the other end, where one
    // MovePrevious returns to c.
    const QList<Step> steps {
        { &RecordSet::MovePrevious, {}, true, false },
        { &RecordSet::MovePrevious, {}, true, false }, // stays before the first row
        { &RecordSet::MoveNext, "a", false, false },
        { &RecordSet::MoveLast, "c", false, false },
        { &RecordSet::MoveNext, {}, false, true },
        { &RecordSet::MoveNext, {}, false, true }, // stays past the last row
        { &RecordSet::MovePrevious, "c", false, false },
        { &RecordSet::MovePrevious, "b", false, false },
        { &RecordSet::MoveFirst, "a", false, false },
    };
    for (qsizetype index = 0; index < steps.size(); ++index) {
        SCOPED_TRACE(index);
        const Step &step = steps.at(index);
        ((*records).*step.move)();
        EXPECT_EQ(records->Field(1), step.title);
        // Null is compared separately because a null and an empty QByteArray are equal to ==; the
        // line above alone would accept an empty value where no record is current.
        EXPECT_EQ(records->Field(1).isNull(), step.title.isNull());
        EXPECT_EQ(records->AtBeginning(), step.atBeginning);
        EXPECT_EQ(records->AtEnd(), step.atEnd);
    }
}

TEST_F(DatabaseTest, EmptySetIsAtBothEnds)
{
    const auto records = select(db);
    ASSERT_TRUE(records);
    EXPECT_EQ(records->RecordCount(), 0);
    // The columns come from the statement and not from the rows, so they are known even when
    // nothing was found.
    EXPECT_EQ(records->FieldCount(), 4);
    for (auto move : { &RecordSet::MoveFirst, &RecordSet::MoveLast, &RecordSet::MoveNext,
             &RecordSet::MovePrevious }) {
        ((*records).*move)();
        EXPECT_TRUE(records->AtBeginning());
        EXPECT_TRUE(records->AtEnd());
        EXPECT_TRUE(records->Field(1).isNull());
    }
}

// Bytes as the cipher hands them over: whatever goes in comes back, through an insert and
// through an update of the record set, and reads the same from a new connection.
TEST_F(DatabaseTest, ValuesRoundTripExactly)
{
    // Eight values that a text conversion, a C string or unescaped SQL would change. The explicit
    // lengths keep the NUL bytes, which would otherwise end the literal. Empty and null stand side
    // by side at the end because they must stay distinct in the database.
    const QList<QByteArray> values {
        QByteArray("with\0nul\0", 9),
        QByteArray("\0", 1),
        QByteArray("\xff\xfe\x80\xc0\xaf\xed\xa0\x80", 8), // not UTF-8 at all
        QByteArray("caf\xc3\xa9 \xe2\x82\xac"),
        QByteArray("'); DROP TABLE link; --"),
        QByteArray("12"), // stays text in a column without a type
        QByteArray(""),
        QByteArray(),
    };
    for (const QByteArray &value : values)
        insertLink(db, value, value);

    // Row i holds value i as its title and value i, or after the updates value n-1-i, as
    // its url.
    auto check = [&](Database &from, bool reversed) {
        const auto records = select(from);
        ASSERT_TRUE(records);
        ASSERT_EQ(records->RecordCount(), values.size());
        // A new set already stands on its first row, so the loop needs no MoveFirst; row and
        // cursor advance together.
        for (qsizetype row = 0; row < values.size(); ++row, records->MoveNext()) {
            // With eight values, reversed row 0 expects value 7, the null one, as its url, and row
            // 7 expects value 0. Since the count is even, no row keeps its old url, so an update
            // that wrote nothing would show.
            const QByteArray &url = values.at(reversed ? values.size() - 1 - row : row);
            EXPECT_EQ(records->Field(QStringLiteral("title")), values.at(row));
            EXPECT_EQ(records->Field(1).isNull(), values.at(row).isNull());
            EXPECT_EQ(records->Field(2), url);
            EXPECT_EQ(records->Field(2).isNull(), url.isNull());
        }
    };
    check(db, false);

    const auto records = select(db);
    ASSERT_TRUE(records);
    // One record set updates all rows in turn. Each row goes through Edit, SetField and Update
    // before the cursor moves, because moving away discards an edit that is still pending.
    for (qsizetype row = 0; row < values.size(); ++row, records->MoveNext()) {
        ASSERT_TRUE(records->Edit()) << text(db);
        ASSERT_TRUE(records->SetField(QStringLiteral("url"), values.at(values.size() - 1 - row)));
        ASSERT_TRUE(records->Update()) << text(db);
    }
    check(db, true);
    // The new connection has none of the writer's state, so its values can only come from the
    // file.
    check(*openSecond(), true);
}

TEST_F(DatabaseTest, UpdateWritesOnlyTheCurrentRowAndIsSeenAtOnce)
{
    insertLinks({ "a", "b", "c" });
    const auto second = openSecond();
    const auto records = select(db);
    ASSERT_TRUE(records);
    records->MoveNext();

    ASSERT_TRUE(records->Edit()) << text(db);
    ASSERT_TRUE(records->SetField(QStringLiteral("title"), "B")) << text(db);
    ASSERT_TRUE(records->SetField(3, "note")) << text(db);
    EXPECT_EQ(records->Field(1), QByteArray("B")); // an edit reads as set
    // SetField changes only what this record set shows; the SQL write happens in Update.
    EXPECT_EQ(titles(*second), QList<QByteArray>({ "a", "b", "c" })); // nothing written yet
    ASSERT_TRUE(records->Update()) << text(db);
    EXPECT_EQ(db.ErrorCode(), 0);

    // No commit: the other connection reads the change straight away.
    EXPECT_EQ(titles(*second), QList<QByteArray>({ "a", "B", "c" }));
    const auto reread = select(*second);
    ASSERT_TRUE(reread);
    // The set that made the change must match a fresh read in every field, so Update has to keep
    // its own rows in step with the file. Both cursors are past the end afterwards.
    EXPECT_EQ(rowsOf(*reread), rowsOf(*records));
    reread->MoveFirst();
    reread->MoveNext();
    EXPECT_EQ(reread->Field(QStringLiteral("comment")), QByteArray("note"));

    // Moving away drops an edit that was not updated.
    records->MoveFirst();
    ASSERT_TRUE(records->Edit());
    ASSERT_TRUE(records->SetField(1, "dropped"));
    records->MoveNext();
    records->MovePrevious();
    EXPECT_EQ(records->Field(1), QByteArray("a"));
    // The edit ended when the cursor moved, and coming back to the row does not revive it. Update
    // therefore has nothing to write and refuses.
    EXPECT_EQ(records->Update(), false);
    EXPECT_EQ(titles(*second), QList<QByteArray>({ "a", "B", "c" }));
}

TEST_F(DatabaseTest, InsertAndDeleteAreSeenAtOnce)
{
    insertLinks({ "a", "b", "c" });
    const auto second = openSecond();
    EXPECT_EQ(titles(*second).size(), 3);

    const auto records = select(db);
    ASSERT_TRUE(records);
    // The set stands on its first row, so this deletes a. The row leaves the set as well as the
    // table.
    ASSERT_TRUE(records->DeleteRecord()) << text(db);
    EXPECT_EQ(records->RecordCount(), 2);
    EXPECT_EQ(records->Field(1), QByteArray("b")); // on the record that followed
    EXPECT_EQ(titles(*second), QList<QByteArray>({ "b", "c" }));

    records->MoveLast();
    ASSERT_TRUE(records->DeleteRecord()) << text(db);
    // No record follows the last one, so after deleting c the cursor is past the end and does not
    // fall back to b.
    EXPECT_TRUE(records->AtEnd());
    EXPECT_EQ(titles(*second), QList<QByteArray>({ "b" }));
}

// "select rowid, *" finds the rowid of a table that has no column of that name.
TEST_F(DatabaseTest, WritesByTheImplicitRowid)
{
    ASSERT_TRUE(db.Execute(QStringLiteral("create table plain(name)")));
    for (const char *name : { "x", "y" }) {
        DatabaseRecord record;
        record.SetColumn(QStringLiteral("name"), name);
        ASSERT_TRUE(db.InsertRecord(QStringLiteral("plain"), record)) << text(db);
    }
    // "select *" leaves out a rowid that the table does not declare, so it is named in the query.
    // It becomes field 1 and name field 2.
    auto records = select(db, QStringLiteral("select rowid, * from plain order by rowid"));
    ASSERT_TRUE(records);
    records->MoveLast();
    ASSERT_TRUE(records->Edit()) << text(db);
    ASSERT_TRUE(records->SetField(QStringLiteral("name"), "Y"));
    ASSERT_TRUE(records->Update()) << text(db);
    // Updates y through the last row, then deletes x through the first, both by the implicit key.
    // Only "Y" can remain if each write met its own row.
    records->MoveFirst();
    ASSERT_TRUE(records->DeleteRecord()) << text(db);

    records = select(db, QStringLiteral("select name from plain"));
    ASSERT_TRUE(records);
    EXPECT_EQ(rowsOf(*records), QList<QList<QByteArray>>({ { "Y" } }));
}

// Each refused write leaves the table as it was and its reason in the database's error.
TEST_F(DatabaseTest, RecordSetReportsWritesItCannotMake)
{
    insertLinks({ "a", "b" });
    // A write that must return false, with the code that both the record set and its database must
    // report afterwards.
    struct Case
    {
        const char *name;
        QString sql;
        std::function<bool(RecordSet &)> write;
        int code;
    };
    // The chain stops at the first call that refuses, so a case passes whether Edit, SetField or
    // Update is the one that does.
    const auto editTitle = [](RecordSet &records) {
        return records.Edit() && records.SetField(1, "changed") && records.Update();
    };
    // A field merely called rowid is not enough: in "select title, url as rowid" it holds the url,
    // and using it as a key could hit the wrong row or none. In "title || 'x'" the field is
    // computed, so there is no column to write it to. Position 5 is one past the four columns of
    // link.
    const QList<Case> cases {
        { "update without edit", selectLinks, [](RecordSet &r) { return r.Update(); },
            SQLITE_MISUSE },
        { "set without edit", selectLinks, [](RecordSet &r) { return r.SetField(1, "x"); },
            SQLITE_MISUSE },
        { "edit past the end", selectLinks,
            [](RecordSet &r) {
                r.MoveLast();
                r.MoveNext();
                return r.Edit();
            },
            SQLITE_MISUSE },
        { "delete before the start", selectLinks,
            [](RecordSet &r) {
                r.MovePrevious();
                return r.DeleteRecord();
            },
            SQLITE_MISUSE },
        { "no rowid read", QStringLiteral("select title from link"), editTitle, SQLITE_MISUSE },
        { "another column read as rowid", QStringLiteral("select title, url as rowid from link"),
            editTitle, SQLITE_MISUSE },
        { "no rowid to delete by", QStringLiteral("select title from link"),
            [](RecordSet &r) { return r.DeleteRecord(); }, SQLITE_MISUSE },
        { "an expression", QStringLiteral("select title || 'x', rowid from link"), editTitle,
            SQLITE_MISUSE },
        { "unknown field", selectLinks,
            [](RecordSet &r) { return r.Edit() && r.SetField(QStringLiteral("nope"), "x"); },
            SQLITE_ERROR },
        { "position out of range", selectLinks,
            [](RecordSet &r) { return r.Edit() && r.SetField(5, "x"); }, SQLITE_RANGE },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto records = select(db, c.sql);
        ASSERT_TRUE(records);
        EXPECT_FALSE(c.write(*records));
        EXPECT_EQ(db.ErrorCode(), c.code);
        EXPECT_EQ(records->ErrorCode(), c.code);
        EXPECT_FALSE(db.ErrorMessage().isEmpty());
        // Comes after the error checks because it runs a select on the same database, and a
        // statement that succeeds clears the error.
        EXPECT_EQ(titles(db), QList<QByteArray>({ "a", "b" }));
    }
}

TEST_F(DatabaseTest, WriteToARowThatIsGoneFails)
{
    insertLinks({ "a", "b" });
    const auto records = select(db);
    ASSERT_TRUE(records);
    const auto second = openSecond();
    // The record set was read before this delete, so it still holds row a and its rowid, while the
    // table no longer has that row.
    ASSERT_TRUE(second->Execute(QStringLiteral("delete from link where title = 'a'")));

    ASSERT_TRUE(records->Edit());
    ASSERT_TRUE(records->SetField(1, "changed"));
    // An SQL update that matches no row is not an error to SQLite. The record set has to notice
    // that nothing was changed and report it as not found.
    EXPECT_FALSE(records->Update());
    EXPECT_EQ(db.ErrorCode(), SQLITE_NOTFOUND);
    EXPECT_FALSE(records->DeleteRecord());
    EXPECT_EQ(db.ErrorCode(), SQLITE_NOTFOUND);
    // The failed delete leaves the row in the set too, so the count stays at 2 although the table
    // has one row.
    EXPECT_EQ(records->RecordCount(), 2);
    EXPECT_EQ(titles(*second), QList<QByteArray>({ "b" }));
}

TEST_F(DatabaseTest, RecordSetOfAClosedDatabaseFailsToWrite)
{
    insertLinks({ "a" });
    auto records = select(db);
    ASSERT_TRUE(records);
    db.Close();
    EXPECT_EQ(records->Field(1), QByteArray("a")); // the rows stay readable
    // Edit and SetField work on the rows held in memory and so succeed without a connection;
    // Update is the first call that needs one.
    ASSERT_TRUE(records->Edit());
    ASSERT_TRUE(records->SetField(1, "b"));
    EXPECT_FALSE(records->Update());
    EXPECT_EQ(records->ErrorCode(), SQLITE_MISUSE);
    EXPECT_EQ(db.ErrorCode(), SQLITE_MISUSE);

    // A record set that outlives its database does not reach into it.
    ASSERT_TRUE(db.Open(path("Links.db"))) << text(db);
    records = select(db);
    ASSERT_TRUE(records);
    {
        Database gone;
    } // destroyed without anything open
    EXPECT_EQ(records->Field(1), QByteArray("a"));
}

TEST_F(DatabaseTest, HostileNamesStayNames)
{
    // The names hold a double quote, the character that ends a quoted identifier in SQL. It has to
    // be doubled inside the quotes, as the create statement below does by hand: we"ird is written
    // "we""ird".
    const QString table = QStringLiteral("we\"ird; DROP TABLE link; --");
    const QString column = QStringLiteral("x\"); DROP TABLE link; --");
    ASSERT_TRUE(
        db.Execute(QStringLiteral("create table \"we\"\"ird; DROP TABLE link; --\" "
                                  "(\"x\"\"); DROP TABLE link; --\", rowid INTEGER PRIMARY KEY)")))
        << text(db);
    DatabaseRecord record;
    record.SetColumn(column, "'; DROP TABLE link; --");
    ASSERT_TRUE(db.InsertRecord(table, record)) << text(db);

    auto records = select(db, QStringLiteral("select * from \"we\"\"ird; DROP TABLE link; --\""));
    ASSERT_TRUE(records);
    EXPECT_EQ(records->FieldName(1), column);
    EXPECT_EQ(records->Field(column), QByteArray("'; DROP TABLE link; --"));
    // Update and DeleteRecord build their own SQL from the names of the result, so the quoting
    // must hold there as well as in InsertRecord.
    ASSERT_TRUE(records->Edit());
    ASSERT_TRUE(records->SetField(column, "changed"));
    ASSERT_TRUE(records->Update()) << text(db);
    ASSERT_TRUE(records->DeleteRecord()) << text(db);

    // Names that no table has, or that would end the SQL early, fail and change nothing.
    for (const QString &name :
        { QStringLiteral("title\", \"url"), QString::fromLatin1("title\0x", 7) }) {
        DatabaseRecord bad;
        bad.SetColumn(name, "v");
        EXPECT_FALSE(db.InsertRecord(QStringLiteral("link"), bad));
        EXPECT_NE(db.ErrorCode(), 0);
    }
    EXPECT_FALSE(db.InsertRecord(QStringLiteral("link\" (title) VALUES ('x'); --"), record));
    // This test puts nothing into link, so a count of 0 shows two things: the table was not
    // dropped, and none of the refused inserts added a row.
    records = select(db, QStringLiteral("select count(*) from link"));
    ASSERT_TRUE(records);
    EXPECT_EQ(records->Field(1), QByteArray("0"));
}

TEST_F(DatabaseTest, BadStatementsAreReported)
{
    insertLinks({ "a" });
    struct Case
    {
        const char *name;
        QString sql;
        QList<QByteArray> values;
        int code;
    };
    // The NUL case passes all 25 characters: 16 for "delete from link", the NUL, and 8 for " where
    // 0". Cut at the NUL, it would run as a delete of all rows. The constraint case fails because
    // row "a" already has rowid 1. A count of values that differs from the placeholders is a range
    // error in both directions.
    const QList<Case> cases {
        { "syntax", QStringLiteral("selec * from link"), {}, SQLITE_ERROR },
        { "no such table", QStringLiteral("select * from nothing"), {}, SQLITE_ERROR },
        { "empty", QString(), {}, SQLITE_ERROR },
        { "only a comment", QStringLiteral("-- nothing"), {}, SQLITE_ERROR },
        { "two statements", QStringLiteral("select 1; delete from link"), {}, SQLITE_ERROR },
        { "NUL cuts the text", QString::fromLatin1("delete from link\0 where 0", 25), {},
            SQLITE_ERROR },
        { "too few values", QStringLiteral("select ? + ?"), { "1" }, SQLITE_RANGE },
        { "too many values", QStringLiteral("select 1"), { "1" }, SQLITE_RANGE },
        { "constraint", QStringLiteral("insert into link(rowid) values (1)"), {},
            SQLITE_CONSTRAINT },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(db.Select(c.sql, c.values));
        EXPECT_EQ(db.ErrorCode(), c.code);
        EXPECT_FALSE(db.ErrorMessage().isEmpty());
        // Select and Execute must agree on what they refuse and on the code they give, so each
        // statement goes through both.
        EXPECT_FALSE(db.Execute(c.sql, c.values));
        EXPECT_EQ(db.ErrorCode(), c.code);
        ASSERT_TRUE(db.Execute(QStringLiteral("select 1"))); // success clears the error
        EXPECT_EQ(db.ErrorCode(), 0);
        EXPECT_TRUE(db.ErrorMessage().isEmpty());
    }
    // The row is still there, so neither the second of the two statements nor the delete with the
    // NUL was run.
    EXPECT_EQ(titles(db), QList<QByteArray>({ "a" }));

    // The matching case to the range errors above: one placeholder and one value, bound and not
    // pasted into the text.
    const auto records
        = db.Select(QStringLiteral("select title from link where title = ?"), { "a" });
    ASSERT_TRUE(records);
    EXPECT_EQ(records->RecordCount(), 1);

    db.Close();
    EXPECT_FALSE(db.Execute(QStringLiteral("select 1")));
    EXPECT_EQ(db.ErrorCode(), SQLITE_MISUSE);
}

TEST_F(DatabaseTest, FilesThatCannotBeOpenedAreReported)
{
    QFile junk(path("junk.db"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // SQLite recognises its files by a header at the start, which 4096 times 'x' does not have.
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    QFile plainFile(path("plain"));
    ASSERT_TRUE(plainFile.open(QIODevice::WriteOnly));
    plainFile.close();

    Database other;
    EXPECT_FALSE(other.Open(path("junk.db")));
    EXPECT_EQ(other.ErrorCode(), SQLITE_NOTADB);
    EXPECT_FALSE(other.ErrorMessage().isEmpty());
    // Create accepts a missing file or a database; a file with other content is refused just as
    // Open refuses it.
    EXPECT_FALSE(other.Create(path("junk.db")));
    EXPECT_EQ(other.ErrorCode(), SQLITE_NOTADB);
    // A failed open leaves the object without a connection, so statements fail too.
    EXPECT_FALSE(other.Execute(QStringLiteral("select 1")));

    EXPECT_FALSE(other.Open(path("missing.db"))); // Open makes no file
    EXPECT_EQ(other.ErrorCode(), SQLITE_CANTOPEN);
    EXPECT_FALSE(QFile::exists(path("missing.db")));

    EXPECT_FALSE(other.Create(path("plain/inside.db"))); // the folder is a file
    EXPECT_EQ(other.ErrorCode(), SQLITE_CANTOPEN);

    // Create opens a database that is already there, as it is.
    insertLinks({ "kept" });
    ASSERT_TRUE(other.Create(path("Links.db"))) << text(other);
    EXPECT_EQ(titles(other), QList<QByteArray>({ "kept" }));
}

class DatabaseReadOnlyTest : public DatabaseTest
{
protected:
    // Runs after the test body even if that failed or was skipped. Without write permission on the
    // folder, QTemporaryDir could not delete the files in it when the fixture is destroyed.
    void TearDown() override
    {
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // Permissions do not stop a privileged user; test them only where they hold.
    static bool permissionsHold(const QString &file)
    {
        // Tries the write itself instead of reading the permission bits, which say nothing about a
        // privileged user. Append keeps the content of an existing file from being truncated.
        QFile probe(file);
        return !probe.open(QIODevice::ReadWrite | QIODevice::Append);
    }
};

TEST_F(DatabaseReadOnlyTest, ReadOnlyFileRefusesWrites)
{
    if (testsupport::RerunUnprivilegedWhenRoot())
        return;
    insertLinks({ "a" });
    // Closed before the permissions change, because a connection that is already open keeps the
    // access it was given when it opened the file.
    db.Close();
    const QString file = path("Links.db");
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner));
    if (!permissionsHold(file))
        GTEST_SKIP() << "file permissions do not stop this user's writes (root?)";

    ASSERT_TRUE(db.Open(file)) << text(db); // reading still works
    EXPECT_EQ(titles(db), QList<QByteArray>({ "a" }));
    DatabaseRecord record;
    record.SetColumn(QStringLiteral("title"), "b");
    // Opening does not reveal that the file is read-only; the refusal comes with the first write.
    EXPECT_FALSE(db.InsertRecord(QStringLiteral("link"), record));
    EXPECT_EQ(db.ErrorCode(), SQLITE_READONLY);
    EXPECT_FALSE(db.ErrorMessage().isEmpty());
}

TEST_F(DatabaseReadOnlyTest, ReadOnlyFolderRefusesNewFiles)
{
    if (testsupport::RerunUnprivilegedWhenRoot())
        return;
    // Read and execute without write lets files in the folder be listed and opened, but no new one
    // be created.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
    if (!permissionsHold(path("probe")))
        GTEST_SKIP() << "folder permissions do not stop this user's writes (root?)";

    Database other;
    EXPECT_FALSE(other.Create(path("new.db")));
    EXPECT_EQ(other.ErrorCode(), SQLITE_CANTOPEN);
    EXPECT_FALSE(QFile::exists(path("new.db")));
    EXPECT_FALSE(db.BackupTo(path("copy.db")));
    EXPECT_EQ(db.ErrorCode(), SQLITE_CANTOPEN);
}

TEST_F(DatabaseTest, TransactionsCommitAndRollBack)
{
    const auto second = openSecond();
    // Commit and Rollback differ when no transaction is open: there is nothing left to save, which
    // counts as success, but also nothing that could be undone, which is an error.
    EXPECT_TRUE(db.Commit()) << text(db); // nothing open: every write is already in
    EXPECT_FALSE(db.Rollback());
    EXPECT_NE(db.ErrorCode(), 0);

    ASSERT_TRUE(db.Begin()) << text(db);
    insertLinks({ "dropped" });
    EXPECT_TRUE(titles(*second).isEmpty()); // not yet committed
    ASSERT_TRUE(db.Rollback()) << text(db);
    EXPECT_TRUE(titles(db).isEmpty());

    ASSERT_TRUE(db.Begin()) << text(db);
    insertLinks({ "kept" });
    // The record set writes inside the transaction that is open on its database. Its Update must
    // not commit by itself, so the insert and the change to "kept!" reach the other connection
    // together.
    const auto records = select(db);
    ASSERT_TRUE(records);
    ASSERT_TRUE(records->Edit());
    ASSERT_TRUE(records->SetField(1, "kept!"));
    ASSERT_TRUE(records->Update()) << text(db);
    ASSERT_TRUE(db.Commit()) << text(db);
    EXPECT_EQ(titles(*second), QList<QByteArray>({ "kept!" }));

    ASSERT_TRUE(db.Begin()) << text(db);
    insertLinks({ "lost on close" });
    // Closing with a transaction open drops its writes, as Rollback would.
    db.Close();
    EXPECT_EQ(titles(*second), QList<QByteArray>({ "kept!" }));
}

// A start cut short while it makes a database must not leave a file that passes for it.
TEST_F(DatabaseTest, CreateWholeShowsTheFileOnlyOnceItIsComplete)
{
    const QString target = path("New.db");
    // Lists the whole folder and not just the target, so a working file left behind under another
    // name would show as well.
    const auto files = [this] { return QDir(dir.path()).entryList(QDir::Files); };
    const QStringList before = files();
    Database building;
    // The build can fail in three ways, tried in turn: a statement fails, the callback returns
    // false, or it throws. The first keeps the statement's own error; the second must still set a
    // code although no SQL went wrong; the exception must reach the caller after the working file
    // is removed.
    EXPECT_FALSE(building.CreateWhole(target, [&] {
        return building.Execute(createLinkTable) && building.Execute(QStringLiteral("no sql"));
    }));
    EXPECT_EQ(building.ErrorCode(), SQLITE_ERROR);
    EXPECT_FALSE(building.CreateWhole(target, [] { return false; }));
    EXPECT_NE(building.ErrorCode(), 0);
    EXPECT_THROW(building.CreateWhole(target,
                     [&]() -> bool {
                         building.Execute(createLinkTable);
                         throw std::runtime_error("stopped");
                     }),
        std::runtime_error);
    EXPECT_EQ(files(), before);

    // While the callback runs, building is open on a file with another name, so the target must
    // not exist yet. It appears only after the callback has returned true.
    EXPECT_TRUE(building.CreateWhole(target, [&] {
        EXPECT_FALSE(QFile::exists(target));
        EXPECT_TRUE(building.Execute(createLinkTable)) << text(building);
        insertLink(building, "a");
        return true;
    })) << text(building);
    EXPECT_EQ(building.ErrorCode(), 0);
    EXPECT_FALSE(building.Execute(QStringLiteral("select 1"))); // closed
    // QDir sorts by name, so New.db comes after Links.db and can simply be appended to the earlier
    // list.
    EXPECT_EQ(files(), before + QStringList { "New.db" });
    Database reading;
    ASSERT_TRUE(reading.Open(target)) << text(reading);
    EXPECT_EQ(titles(reading), QList<QByteArray>({ "a" }));

    // A file that is there already stays as it was.
    EXPECT_FALSE(building.CreateWhole(target, [&] { return building.Execute(createLinkTable); }));
    EXPECT_EQ(building.ErrorCode(), SQLITE_CANTOPEN);
    EXPECT_EQ(titles(reading), QList<QByteArray>({ "a" }));
    EXPECT_EQ(files(), before + QStringList { "New.db" });
}

// What builds that are no longer running left beside the database goes at the next build,
// however much of it there is; a build under way holds its name by a lock and keeps it.
TEST_F(DatabaseTest, ABuildRemovesTheLeftoversOfBuildsThatAreNoLongerRunning)
{
    const QString target = path("New.db");
    const QString base = target + ".creating";
    const auto files = [this] { return QDir(dir.path()).entryList({ "New.db*" }, QDir::Files); };
    const auto leave = [](const QString &name) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("left by a start that was killed");
    };
    // Plays a build that is still running: it holds the first working name, so CreateWhole has to
    // use another one and must leave this file alone.
    auto underWay = std::make_unique<BuildFileLock>(target);
    ASSERT_EQ(underWay->FileName(), base) << underWay->ErrorString().toStdString();
    // Numbers 2 to 151 make 150 leftovers, so clearing a fixed handful of names would not be
    // enough.
    for (int number = 2; number <= 151; ++number)
        leave(RegularFile::NumberedName(base, number));
    // SQLite names a rollback journal after its database with "-journal" added, so a killed build
    // can leave one of these too.
    leave(base + "-3-journal");

    Database building;
    EXPECT_TRUE(building.CreateWhole(target, [&] { return building.Execute(createLinkTable); }))
        << text(building);
    EXPECT_EQ(files(), QStringList({ "New.db", "New.db.creating" }));

    // Once that build has ended, what it left goes with the next build, which finds the
    // database in place and leaves it as it is.
    underWay.reset();
    EXPECT_FALSE(building.CreateWhole(target, [&] { return building.Execute(createLinkTable); }));
    EXPECT_EQ(files(), QStringList({ "New.db" }));
}

// The quick check reads every page: a sound file passes, and a file cut short or one whose
// table of tables lost its cells (which reads as a file without tables) is damaged, told with
// the engine's account of where. The check changes nothing.
TEST_F(DatabaseTest, CheckStructureFindsAFileCutShortOrWithoutItsTableOfTables)
{
    // The titles alone take 6290 bytes, more than one page of SQLite's default 4096, so the table
    // spreads over several pages and the cut below removes part of its data.
    for (int link = 0; link < 400; ++link)
        insertLink(db, "title number " + QByteArray::number(link));
    db.Close();
    const QString sound = path("Links.db");
    const QList<std::pair<const char *, std::function<void(QFile &)>>> damages = {
        { "cut short", [](QFile &file) { ASSERT_TRUE(file.resize(file.size() - 3000)); } },
        { "no cells in the table of tables",
            [](QFile &file) {
                // The file starts with a header of 100 bytes, followed by the header of the first
                // page's tree. Bytes 3 and 4 of that one, at offsets 103 and 104, hold the number
                // of cells; zero makes the schema table look empty.
                ASSERT_TRUE(file.seek(103));
                ASSERT_EQ(file.write(QByteArray(2, '\0')), 2);
            } },
    };
    Database checking;
    ASSERT_TRUE(checking.Open(sound) && checking.CheckStructure()) << text(checking);
    checking.Close();
    for (const auto &[what, damage] : damages) {
        SCOPED_TRACE(what);
        const QString damaged = path(what);
        // The damage is done to a copy, so the next case starts from the sound file again.
        ASSERT_TRUE(QFile::copy(sound, damaged));
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        damage(file);
        file.close();
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Read after the damage and before the check, so the comparison at the end shows only what
        // opening and checking did to the file.
        const QByteArray before = file.readAll();
        file.close();

        // Open succeeds on both damaged files, so a successful open says nothing about the rest of
        // the file; only CheckStructure finds the damage.
        ASSERT_TRUE(checking.Open(damaged)) << text(checking);
        EXPECT_FALSE(checking.CheckStructure());
        EXPECT_EQ(checking.ErrorCode(), SQLITE_CORRUPT);
        // The message starts with SQLite's general text for this code, and the details follow on
        // new lines. The "***" that SQLite puts around its headings must be gone, and at most
        // three line breaks keep the message short.
        EXPECT_TRUE(checking.ErrorMessage().startsWith("database disk image is malformed:\n"))
            << text(checking);
        EXPECT_FALSE(checking.ErrorMessage().contains("***")) << text(checking);
        EXPECT_LE(checking.ErrorMessage().count('\n'), 3) << text(checking);
        checking.Close();
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), before);
    }
}

TEST_F(DatabaseTest, BackupCopiesTheDatabase)
{
    // A title of three bytes with 0xff and a NUL, so a copy that went through text would differ
    // from the original.
    insertLink(db, QByteArray("\xff\0x", 3), "u1");
    insertLinks({ "b" });
    ASSERT_TRUE(db.BackupTo(path("Links-2007-03-15.db"))) << text(db);
    EXPECT_EQ(db.ErrorCode(), 0);

    Database copy;
    ASSERT_TRUE(copy.Open(path("Links-2007-03-15.db"))) << text(copy);
    const auto original = select(db);
    const auto copied = select(copy);
    ASSERT_TRUE(original && copied);
    EXPECT_EQ(rowsOf(*copied), rowsOf(*original));

    // The copy stands alone: a later write goes to the original only.
    insertLinks({ "later" });
    // The original now has three rows and the copy still two.
    EXPECT_EQ(titles(copy).size(), 2);
}

TEST_F(DatabaseTest, BackupThatFailsIsReported)
{
    insertLinks({ "a" });
    EXPECT_FALSE(db.BackupTo(path("no/such/folder/copy.db")));
    EXPECT_EQ(db.ErrorCode(), SQLITE_CANTOPEN);
    EXPECT_FALSE(db.ErrorMessage().isEmpty());

    // A file that is not a database is neither overwritten nor removed.
    const QByteArray junk(4096, 'j');
    QFile file(path("junk.db"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(junk);
    file.close();
    // The target exists but is not a database, so the backup fails as Open does on such a file;
    // the bytes are read again below to show that they are unchanged.
    EXPECT_FALSE(db.BackupTo(path("junk.db")));
    EXPECT_EQ(db.ErrorCode(), SQLITE_NOTADB);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), junk);

    // A copy that fails half-way leaves no file that would pass for a backup.
    const auto second = openSecond();
    // An exclusive lock held by the other connection keeps db from reading its own file, so the
    // backup fails on the source side while the target could be written.
    ASSERT_TRUE(second->Execute(QStringLiteral("BEGIN EXCLUSIVE"))) << text(*second);
    EXPECT_FALSE(db.BackupTo(path("busy.db")));
    EXPECT_EQ(db.ErrorCode(), SQLITE_BUSY);
    EXPECT_FALSE(QFile::exists(path("busy.db")));

    // Without an open source there is nothing to copy, and the call must fail before it creates
    // the target file.
    db.Close();
    EXPECT_FALSE(db.BackupTo(path("closed.db")));
    EXPECT_EQ(db.ErrorCode(), SQLITE_MISUSE);
    EXPECT_FALSE(QFile::exists(path("closed.db")));
}

} // namespace
