#include <dlfcn.h>

#include <chrono>
#include <functional>
#include <future>
#include <thread>
#include <utility>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "linkstore/encrypttolva.h"
#include "linkstore/linkstoresettings.h"
#include "linkstore/qvcrypt.h"
#include "linkstore/qvmodeldb_gorvin.h"
#include "platform/database.h"
#include "platform/filelock.h"
#include "platform/recordset.h"
#include "tests/linkstore/recordingview.h"
#include "tests/support/qtprinters.h"
#include "tests/support/recordingprompts.h"

using ::testing::AllOf;
using ::testing::ElementsAre;

namespace {

// Another start that makes the link database at the worst moment for this one: when this one
// puts the file that it built in place, after any look for a file there and before the rename.
std::function<void()> theRivalStart;

} // namespace

// Every rename of the process passes here: the rival runs at the first rename of a file built
// for a database, then the rename goes on as it would have.
extern "C" int renameat2(
    int fromFolder, const char *from, int toFolder, const char *to, unsigned int flags)
{
    using Rename = int (*)(int, const char *, int, const char *, unsigned int);
    static const auto rename = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "renameat2"));
    if (theRivalStart && QByteArray(from).contains(".creating"))
        std::exchange(theRivalStart, {})();
    return rename(fromFolder, from, toFolder, to, flags);
}

namespace {

MATCHER_P(HasText, text, "")
{
    return arg.contains(text);
}

MATCHER_P(StartsWith, text, "")
{
    return arg.startsWith(text);
}

MATCHER_P(EndsWith, text, "")
{
    return arg.endsWith(text);
}

const QString table = QStringLiteral("link");
const QString title = QStringLiteral("link.title");
const QString comment = QStringLiteral("link.comment");

// Bytes that are no text: a NUL, bytes that are not UTF-8, more than one block.
const QByteArray binary = QByteArray("a\0b\xff\xfe\x80 tail 12345", 16);

using Rows = QList<QList<QByteArray>>;

// What a second connection reads from the file, as stored.
Rows readStored(const QString &path, const QString &sql)
{
    Database database;
    EXPECT_TRUE(database.Open(path)) << database.ErrorMessage().toStdString();
    const std::shared_ptr<RecordSet> rows = database.Select(sql);
    EXPECT_TRUE(rows) << database.ErrorMessage().toStdString();
    Rows result;
    for (; rows && !rows->AtEnd(); rows->MoveNext()) {
        QList<QByteArray> row;
        for (qsizetype field = 1; field <= rows->FieldCount(); ++field)
            row.append(rows->Field(field));
        result.append(row);
    }
    return result;
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void executeOn(const QString &path, const QString &sql)
{
    Database database;
    ASSERT_TRUE(database.Open(path) && database.Execute(sql))
        << database.ErrorMessage().toStdString();
}

// The stored form: the whole 8-byte blocks of the UTF-8 enciphered, the rest plain.
void expectStoredForm(const QByteArray &stored, const QByteArray &plain)
{
    SCOPED_TRACE(plain.toStdString());
    QVCrypt crypt;
    crypt.Init("copperGate");
    const qsizetype blocks = plain.size() - plain.size() % 8;
    ASSERT_EQ(stored.size(), plain.size());
    if (blocks > 0) {
        EXPECT_NE(stored.left(blocks), plain.left(blocks));
    }
    EXPECT_EQ(stored.mid(blocks), plain.mid(blocks));
    EXPECT_EQ(crypt.Decode(stored), plain);
}

QString applicationName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

// A database of its own kind: a packed column and one that, by its name, stays plain.
class ScratchModel final : public QVModelDB
{
public:
    static std::unique_ptr<ScratchModel> Open()
    {
        std::unique_ptr<ScratchModel> model(new ScratchModel);
        if (!model->OpenDatabase())
            return nullptr;
        model->RunQuery("item", "select rowid, * from item");
        return model;
    }
    QString DBName() const override { return QStringLiteral("Scratch.db"); }

protected:
    bool CreateEmptyDatabase(const QString &path) override
    {
        Database database;
        return database.Create(path) && database.Execute("create table item(name, refCode)");
    }

private:
    ScratchModel()
        : QVModelDB(nullptr)
    { }
};

// A database folder of the test's own, with the cipher plug-in loaded.
class StoreFolder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        qputenv("HARROWIN_DATABASE_FOLDER", folder.path().toUtf8());
        EncryptTolva::loadPlugin();
    }

    QTemporaryDir folder;
    RecordingPrompts prompts;
};

using ScratchDatabase = StoreFolder;

class LinkDatabase : public StoreFolder
{
protected:
    QString path() const { return folder.filePath(QStringLiteral("Links.qvHR")); }

    // The link store as a list opens it, with the creation message of a first start gone.
    std::unique_ptr<QVModelDB_Gorvin> openFresh()
    {
        std::unique_ptr<QVModelDB_Gorvin> model = QVModelDB_Gorvin::Open(&view);
        EXPECT_TRUE(model);
        prompts.log.clear();
        return model;
    }

    qsizetype storedCount() const { return readStored(path(), "select rowid from link").size(); }

    RecordingView view;
};

} // namespace

TEST_F(LinkDatabase, FirstStartCreatesTheSampleLinksEncipheredAndTheNextAddsNothing)
{
    std::unique_ptr<QVModelDB_Gorvin> model = QVModelDB_Gorvin::Open(&view);
    ASSERT_TRUE(model);
    EXPECT_EQ(prompts.log,
        QStringList { "MsgBox: " + applicationName()
            + " created a new default database.\n\nThis operation is performed only once.\n\n"
              "The default database file is named: 'Links.qvHR'" });
    EXPECT_TRUE(view.log.isEmpty());
    EXPECT_EQ(readStored(path(), "select name, type, pk from pragma_table_info('link')"),
        Rows({ { "title", "", "0" }, { "url", "", "0" }, { "comment", "", "0" },
            { "rowid", "INTEGER", "1" } }));

    const QList<QVRecord> samples = QVModelDB_Gorvin::SampleLinks();
    const Rows stored = readStored(path(), "select rowid, title, url, comment from link");
    ASSERT_EQ(samples.size(), 11);
    ASSERT_EQ(stored.size(), 11);
    ASSERT_EQ(model->Count(table), 11);
    model->MoveFirst(table);
    for (int row = 0; row < 11; ++row) {
        EXPECT_EQ(stored[row][0], QByteArray::number(row + 1));
        expectStoredForm(stored[row][1], samples[row].Value("title"));
        expectStoredForm(stored[row][2], samples[row].Value("url"));
        EXPECT_TRUE(stored[row][3].isNull());
        EXPECT_EQ(model->GetKeyValue(table), QString::number(row + 1));
        EXPECT_EQ(model->GetDataForKey(title), samples[row].Value("title"));
        EXPECT_EQ(model->GetDataForKey("link.url"), samples[row].Value("url"));
        model->MoveNext(table);
    }

    model.reset();
    prompts.log.clear();
    model = QVModelDB_Gorvin::Open(&view);
    ASSERT_TRUE(model);
    EXPECT_TRUE(prompts.log.isEmpty());
    EXPECT_EQ(model->Count(table), 11);
}

// Two starts make the database at once. The one that finishes second finds the other's
// database in place: it opens that one, with the link added there meanwhile, and tells of no
// creation; from then on both work on the one file.
TEST_F(LinkDatabase, TwoCreationsAtOnceEndWithTheFirstDatabaseThatBothSee)
{
    std::unique_ptr<QVModelDB_Gorvin> rival;
    theRivalStart = [&] {
        rival = QVModelDB_Gorvin::Open(nullptr);
        ASSERT_TRUE(rival);
        rival->NewRecord(table);
    };
    std::unique_ptr<QVModelDB_Gorvin> model = QVModelDB_Gorvin::Open(&view);
    ASSERT_FALSE(theRivalStart) << "the rival never started";
    theRivalStart = {};
    ASSERT_TRUE(model && rival);
    EXPECT_THAT(prompts.log, ElementsAre(HasText("created a new default database")));
    EXPECT_EQ(model->Count(table), 12);
    EXPECT_EQ(storedCount(), 12);

    model->NewRecord(table);
    rival->MoveFirst(table);
    EXPECT_EQ(rival->Count(table), 13);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
        QStringList({ "Links.qvHR", "Links.qvHR.lock" }));
}

TEST_F(LinkDatabase, WritesOnlyChangedBytesAndAnotherConnectionSeesThemAtOnce)
{
    openFresh();
    executeOn(path(), "create table writes(row)");
    executeOn(path(),
        "create trigger counted after update on link "
        "begin insert into writes values(old.rowid); end");
    std::unique_ptr<QVModelDB_Gorvin> model = openFresh();
    const QByteArray sampleTitle = QVModelDB_Gorvin::SampleLinks().at(2).Value("title");
    struct Case
    {
        const char *what;
        QString key;
        QByteArray value;
        bool written;
    };
    const Case cases[] = {
        { "an equal value", title, sampleTitle, false },
        { "a change of letter case only", title, sampleTitle.toUpper(), true },
        { "bytes that are no text", title, binary, true },
        { "the same bytes again", title, binary, false },
        { "empty text over no value", comment, "", false },
        { "a text of Latin-1", comment, "Caf\xe9", true },
        { "the same text in UTF-8", comment, "Caf\xc3\xa9", false },
        { "a multi-byte comment", comment, "Grüße – 日本語", true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        view.log.clear();
        const qsizetype writesBefore = readStored(path(), "select row from writes").size();
        model->MoveFirst(table);
        model->SetDataForKey(c.key, "3", c.value);
        EXPECT_EQ(view.log, c.written ? QStringList { "selected" } : QStringList {});
        EXPECT_EQ(readStored(path(), "select row from writes").size(), writesBefore + c.written);
        EXPECT_EQ(model->GetKeyValue(table), "3");
        if (c.written) {
            EXPECT_EQ(model->GetDataForKey(c.key), c.value);
        }
        const Rows stored
            = readStored(path(), "select " + c.key.section('.', 1) + " from link where rowid = 3");
        if (c.written)
            expectStoredForm(stored.at(0).at(0), c.value);
    }
    EXPECT_TRUE(prompts.log.isEmpty());

    // Bytes that are no text come back whole through a new model.
    model.reset();
    model = openFresh();
    model->MoveTo(table, "3");
    EXPECT_EQ(model->GetDataForKey(title), binary);
}

TEST_F(LinkDatabase, AWriteThatFailsIsToldAndNotShown)
{
    openFresh();
    const QByteArray sampleTitle = QVModelDB_Gorvin::SampleLinks().at(1).Value("title");
    executeOn(path(),
        "create trigger refuse before update on link "
        "begin select raise(abort, 'refused'); end");
    const Rows before = readStored(path(), "select * from link");
    std::unique_ptr<QVModelDB_Gorvin> model = openFresh();

    model->SetDataForKey(title, "2", "a new title");
    EXPECT_EQ(prompts.log,
        QStringList { "MsgBox: Your change could not be stored in the link database:\n\n"
                      "refused\n\n"
            + path() + "\n\nThe field shows the stored text again." });
    EXPECT_TRUE(view.log.isEmpty());
    EXPECT_EQ(model->GetDataForKey(title), sampleTitle);
    EXPECT_EQ(readStored(path(), "select * from link"), before);
}

TEST_F(LinkDatabase, NewCloneAndDeleteActOnTheNamedRowAndTellTheView)
{
    std::unique_ptr<QVModelDB_Gorvin> model = openFresh();
    model->NewRecord(table);
    EXPECT_EQ(view.log, QStringList { "changed" });
    EXPECT_EQ(model->Count(table), 12);
    EXPECT_EQ(readStored(path(),
                  "select title, typeof(url), typeof(comment) from link "
                  "where rowid = 12"),
        Rows({ { "Unnamed", "null", "null" } }));
    model->SetDataForKey(comment, "2", binary);

    // As after a refill of the list: the cursor stands past the last row.
    model->MoveLast(table);
    model->MoveNext(table);
    view.log.clear();
    model->CloneSelectedRecord(table, "2");
    model->CloneSelectedRecord(table, "12");
    EXPECT_EQ(view.log, QStringList({ "changed", "changed" }));
    const QString columns = "select title, url, comment, typeof(url), typeof(comment) from link ";
    EXPECT_EQ(readStored(path(), columns + "where rowid in (13, 14) order by rowid"),
        readStored(path(), columns + "where rowid in (2, 12) order by rowid"));

    model->MoveLast(table);
    model->MoveNext(table);
    view.log.clear();
    model->DeleteSelectedRecord(table, "5");
    EXPECT_EQ(view.log, QStringList { "changed" });
    EXPECT_EQ(readStored(path(), "select rowid from link where rowid between 4 and 6"),
        Rows({ { "4" }, { "6" } }));

    EXPECT_EQ(storedCount(), 13);
    EXPECT_TRUE(prompts.log.isEmpty());
}

// Another program (a database browser, say) changed the file since the model last read or
// wrote it: the list may show a row that is gone, or one whose number now names another link.
// Each kind of write is refused with its outcome told, the file stays as the other program
// left it, and the view is refilled from the file as it is.
TEST_F(LinkDatabase, AWriteAfterAnotherProgramChangedTheFileIsToldAndNotMade)
{
    const std::pair<const char *, std::function<void(QVModelDB &)>> actions[] = {
        { "The change was not stored",
            [](QVModelDB &model) { model.SetDataForKey(title, "5", "a new title"); } },
        { "Nothing was deleted", [](QVModelDB &model) { model.DeleteSelectedRecord(table, "6"); } },
        { "Nothing was copied", [](QVModelDB &model) { model.CloneSelectedRecord(table, "7"); } },
        { "The record was not added", [](QVModelDB &model) { model.NewRecord(table); } },
    };
    std::unique_ptr<QVModelDB_Gorvin> model = openFresh();
    int rowid = 5;
    for (const auto &[outcome, act] : actions) {
        SCOPED_TRACE(outcome);
        executeOn(path(), "delete from link where rowid = " + QString::number(rowid++));
        const Rows stored = readStored(path(), "select * from link");
        prompts.log.clear();
        view.log.clear();
        act(*model);
        EXPECT_EQ(prompts.log,
            QStringList { "MsgBox: " + QString(outcome)
                + ": the link database was changed by another program since it was read, and "
                  "nothing was written into it.\n\n"
                + path() + "\n\nThe list now shows the records as they are stored." });
        EXPECT_EQ(view.log, QStringList { "changed" });
        EXPECT_EQ(readStored(path(), "select * from link"), stored);
        model->MoveFirst(table);
        EXPECT_EQ(model->Count(table), stored.size());
    }
    // Read anew, the file takes writes again.
    prompts.log.clear();
    model->SetDataForKey(title, "2", "a new title");
    model->NewRecord(table);
    EXPECT_TRUE(prompts.log.isEmpty()) << prompts.log.join('\n').toStdString();
    EXPECT_EQ(storedCount(), 8);
}

// Another database copied over the file in place, with the same history, so that the engine,
// which judges a file by a counter in its first page, takes it for the one whose pages it
// read. A write then would mix those pages into the new file. It is refused and told, and the
// file read anew, whole, from disk.
TEST_F(LinkDatabase, AFileCopiedOverTheDatabaseIsToldBeforeTheNextWriteAndReadAnew)
{
    QTemporaryDir elsewhere;
    qputenv("HARROWIN_DATABASE_FOLDER", elsewhere.path().toUtf8());
    QVModelDB_Gorvin::Open(nullptr)->SetDataForKey(title, "1", "their title");
    const QByteArray theirs = contentsOf(elsewhere.filePath("Links.qvHR"));
    qputenv("HARROWIN_DATABASE_FOLDER", folder.path().toUtf8());
    std::unique_ptr<QVModelDB_Gorvin> model = openFresh();
    model->SetDataForKey(title, "1", "my title");
    ASSERT_EQ(contentsOf(path()).mid(24, 16), theirs.mid(24, 16))
        << "the engine would see that the file changed";

    QFile file(path());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(theirs), theirs.size());
    file.close();
    view.log.clear();
    model->SetDataForKey(title, "2", "written into their file");
    EXPECT_THAT(prompts.log,
        ElementsAre(HasText("The change was not stored: the link database was changed by "
                            "another program")));
    EXPECT_EQ(contentsOf(path()), theirs);
    EXPECT_EQ(view.log, QStringList { "changed" });

    model->MoveTo(table, "1");
    EXPECT_EQ(model->GetDataForKey(title), "their title");
    model->SetDataForKey(title, "2", "written after the new read");
    QVCrypt crypt;
    crypt.Init("copperGate");
    EXPECT_EQ(readStored(path(), "select title from link where rowid in (1, 2) order by rowid"),
        Rows({ { crypt.Encode("their title") }, { crypt.Encode("written after the new read") } }));
}

// A read that fails (another program holds the file locked for longer than the engine waits)
// leaves the model without values for the name: it answers no stored value, and nothing is
// written on the strength of it. Once the lock is gone, the write goes through.
TEST_F(LinkDatabase, AWriteWhoseRowCannotBeReadIsToldAndNotMade)
{
    std::unique_ptr<QVModelDB_Gorvin> model = openFresh();
    const Rows before = readStored(path(), "select * from link");
    {
        Database locker;
        ASSERT_TRUE(locker.Open(path()) && locker.Execute("BEGIN EXCLUSIVE"));
        model->SetDataForKey(title, "3", "a new title");
        EXPECT_EQ(prompts.log,
            QStringList { "MsgBox: Your change could not be stored in the link database:\n\n"
                          "database is locked\n\n"
                + path() + "\n\nThe field shows the stored text again." });
        EXPECT_FALSE(model->LastReadSucceeded(table));
        EXPECT_TRUE(view.log.isEmpty());
    }
    EXPECT_EQ(readStored(path(), "select * from link"), before);
    prompts.log.clear();
    model->SetDataForKey(title, "3", "a new title");
    EXPECT_TRUE(prompts.log.isEmpty()) << prompts.log.join('\n').toStdString();
    EXPECT_TRUE(model->LastReadSucceeded(table));
    EXPECT_EQ(model->GetDataForKey(title), "a new title");
}

// The user's cleared text is a text, not "no value"; a copy keeps it so.
TEST_F(LinkDatabase, AnEmptyTextStaysAnEmptyTextAlsoThroughClone)
{
    std::unique_ptr<QVModelDB_Gorvin> model = openFresh();
    model->SetDataForKey(comment, "2", "a comment");
    model->SetDataForKey(comment, "2", QByteArray(""));
    model->SetDataForKey(title, "2", QByteArray(""));
    model->CloneSelectedRecord(table, "2");
    const QString columns = "select title, typeof(title), comment, typeof(comment) from link ";
    EXPECT_EQ(readStored(path(), columns + "where rowid in (2, 12) order by rowid"),
        Rows(2, { "", "text", "", "text" }));
    model->MoveTo(table, "12");
    EXPECT_FALSE(model->GetDataForKey(comment).isNull());
    EXPECT_TRUE(model->GetDataForKey(comment).isEmpty());
    EXPECT_TRUE(prompts.log.isEmpty());
}

// Another program reading the file holds a lock for the time it reads; an edit waits.
TEST_F(LinkDatabase, AnEditWaitsForAReadElsewhereToEnd)
{
    std::unique_ptr<QVModelDB_Gorvin> model = openFresh();
    std::promise<void> reading;
    std::thread reader([&reading, file = path()] {
        Database database;
        const bool read = database.Open(file) && database.Execute("BEGIN")
            && database.Select("select * from link");
        reading.set_value();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        EXPECT_TRUE(read && database.Execute("COMMIT")) << database.ErrorMessage().toStdString();
    });
    reading.get_future().wait();
    model->SetDataForKey(title, "4", "written after the read");
    reader.join();
    EXPECT_TRUE(prompts.log.isEmpty()) << prompts.log.join('\n').toStdString();
    EXPECT_EQ(view.log, QStringList { "selected" });
    QVCrypt crypt;
    crypt.Init("copperGate");
    EXPECT_EQ(crypt.Decode(readStored(path(), "select title from link where rowid = 4")[0][0]),
        "written after the read");
}

// A table whose rowid is not one of its columns, as another tool may have made it.
TEST_F(LinkDatabase, ARowHasItsKeyHoweverTheTableWasDeclared)
{
    QVCrypt crypt;
    crypt.Init("copperGate");
    {
        Database database;
        ASSERT_TRUE(
            database.Create(path()) && database.Execute("create table link(title, url, comment)"));
        for (const char *linkTitle : { "first title", "second title", "third title" })
            ASSERT_TRUE(
                database.Execute("insert into link(title) values(?)", { crypt.Encode(linkTitle) }));
    }
    std::unique_ptr<QVModelDB_Gorvin> model = openFresh();
    model->MoveFirst(table);
    for (const char *key : { "1", "2", "3" }) {
        EXPECT_EQ(model->GetKeyValue(table), key);
        model->MoveNext(table);
    }
    model->SetDataForKey(title, "2", "second title, changed");
    model->CloneSelectedRecord(table, "3");
    const Rows stored = readStored(path(), "select rowid, title from link order by rowid");
    ASSERT_EQ(stored.size(), 4);
    EXPECT_EQ(crypt.Decode(stored[0][1]), "first title");
    EXPECT_EQ(crypt.Decode(stored[1][1]), "second title, changed");
    EXPECT_EQ(crypt.Decode(stored[3][1]), "third title");
    EXPECT_TRUE(prompts.log.isEmpty()) << prompts.log.join('\n').toStdString();
}

TEST_F(LinkDatabase, AFailedInsertIsToldAndChangesNothing)
{
    std::unique_ptr<QVModelDB_Gorvin> model = openFresh();
    model->NewRecord("nosuch");
    EXPECT_THAT(
        prompts.log, ElementsAre("MsgBox: The record could not be added: no such table: nosuch"));
    EXPECT_TRUE(view.log.isEmpty());
    EXPECT_EQ(model->Count(table), 11);
}

TEST_F(LinkDatabase, AFailedCreationLeavesNoFileAndEndsTheProgram)
{
    // SQLite cannot make the journal of the file being built where a folder of that name stands.
    ASSERT_TRUE(QDir(folder.path()).mkdir("Links.qvHR.creating-journal"));
    EXPECT_FALSE(QVModelDB_Gorvin::Open(&view));
    EXPECT_EQ(prompts.log,
        QStringList({ "MsgBox: Faile to create a new link database. Must quit...", "Quit: 1" }));
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files), QStringList { "Links.qvHR.lock" });

    ASSERT_TRUE(QDir(folder.path()).rmdir("Links.qvHR.creating-journal"));
    prompts.log.clear();
    std::unique_ptr<QVModelDB_Gorvin> model = QVModelDB_Gorvin::Open(&view);
    ASSERT_TRUE(model);
    EXPECT_THAT(prompts.log, ElementsAre(HasText("created a new default database")));
    EXPECT_EQ(model->Count(table), 11);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
        QStringList({ "Links.qvHR", "Links.qvHR.lock" }));
}

// Another program has the database: this one tells which file, and ends before it reads,
// makes, moves or removes anything beside it. A file lock of its own stands for the other
// program, since a lock of this program would be shared.
TEST_F(LinkDatabase, ADatabaseThatAnotherProgramUsesIsToldAndLeftAlone)
{
    for (const bool made : { false, true }) {
        SCOPED_TRACE(made ? "made" : "being made");
        QTemporaryDir databaseFolder;
        qputenv("HARROWIN_DATABASE_FOLDER", databaseFolder.path().toUtf8());
        const QString file = databaseFolder.filePath("Links.qvHR");
        if (made)
            QVModelDB_Gorvin::Open(nullptr);
        else
            QFile(file).open(QIODevice::WriteOnly); // an empty file, as a build begins
        const QString leftover = file + ".creating";
        QFile(leftover).open(QIODevice::WriteOnly);
        const QByteArray before = contentsOf(file);
        const FileLock otherProgram(file + ".lock", FileLock::Opening::Any);
        ASSERT_EQ(otherProgram.Result(), FileLock::Outcome::Held);
        prompts.log.clear();

        EXPECT_FALSE(QVModelDB_Gorvin::Open(&view));
        EXPECT_EQ(prompts.log,
            QStringList({ "MsgBox: " + applicationName()
                    + " is already running with the link database\n\n" + file
                    + "\n\nOnly one program at a time can use it. Please go on in the one "
                      "that is running; nothing has been changed.\n\nThe application will "
                      "quit now.",
                "Quit: 1" }));
        EXPECT_EQ(contentsOf(file), before);
        EXPECT_TRUE(QFile::exists(leftover));
        EXPECT_TRUE(view.log.isEmpty());
    }
}

// What killed starts left while they built the database goes at every start, also one that
// finds the database made; a build that is still under way keeps its file.
TEST_F(LinkDatabase, EveryStartRemovesTheFilesOfBuildsThatAreNoLongerRunning)
{
    openFresh();
    const QDir files(folder.path());
    const QStringList left = { "Links.qvHR.creating", "Links.qvHR.creating-journal",
        "Links.qvHR.creating-2", "Links.qvHR.creating-3" };
    for (const QString &name : left)
        ASSERT_TRUE(QFile(files.filePath(name)).open(QIODevice::WriteOnly));
    const FileLock building(files.filePath("Links.qvHR.creating-3"), FileLock::Opening::Existing);
    ASSERT_EQ(building.Result(), FileLock::Outcome::Held);

    std::unique_ptr<QVModelDB_Gorvin> model = openFresh();
    ASSERT_TRUE(model);
    EXPECT_EQ(files.entryList(QDir::Files),
        QStringList({ "Links.qvHR", "Links.qvHR.creating-3", "Links.qvHR.lock" }));
}

// What a start that was cut short while it made the file, with the program before atomic
// creation, left under the database's name; or a file of another program by that name.
TEST_F(LinkDatabase, AFileWithoutTheLinkTableIsKeptAsideAndTheDatabaseMadeAnew)
{
    const std::pair<const char *, std::function<void(const QString &)>> leftovers[] = {
        { "an empty file",
            [](const QString &file) {
                QFile empty(file);
                ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
            } },
        { "an empty file with the journal of its first transaction",
            [](const QString &file) {
                // Copied while the transaction is open, as a kill would have left them.
                QTemporaryDir elsewhere;
                const QString building = elsewhere.filePath("building.db");
                Database database;
                ASSERT_TRUE(database.Create(building) && database.Begin()
                    && database.Execute("create table link(title, url, comment, rowid INTEGER "
                                        "PRIMARY KEY)")
                    && database.Execute("insert into link(title) values('half made')"));
                ASSERT_TRUE(QFile::exists(building + "-journal"));
                ASSERT_TRUE(QFile::copy(building, file)
                    && QFile::copy(building + "-journal", file + "-journal"));
            } },
        { "a database without the link table",
            [](const QString &file) {
                Database database;
                ASSERT_TRUE(database.Create(file) && database.Execute("create table other(x)")
                    && database.Execute("insert into other values('kept')"));
            } },
    };
    for (const auto &[what, leave] : leftovers) {
        SCOPED_TRACE(what);
        QTemporaryDir databaseFolder;
        qputenv("HARROWIN_DATABASE_FOLDER", databaseFolder.path().toUtf8());
        const QString file = databaseFolder.filePath("Links.qvHR");
        leave(file);
        QFile left(file);
        ASSERT_TRUE(left.open(QIODevice::ReadOnly));
        const QByteArray contents = left.readAll();
        left.close();
        prompts.log.clear();

        std::unique_ptr<QVModelDB_Gorvin> model = QVModelDB_Gorvin::Open(&view);
        ASSERT_TRUE(model);
        EXPECT_EQ(model->Count(table), 11);
        const QString aside = file + ".unfinished";
        EXPECT_THAT(prompts.log,
            ElementsAre("MsgBox: The database file\n\n" + file
                    + "\n\nholds no data of the application: it may be left over from a start "
                      "that was interrupted while it was being made. It is kept as\n\n"
                    + aside + "\n\nand a new database takes its place.",
                HasText("created a new default database")));
        QFile kept(aside);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), contents);
        EXPECT_FALSE(QFile::exists(file + "-journal"));
        model.reset();
        EXPECT_EQ(QVModelDB_Gorvin::Open(&view)->Count(table), 11);
    }
}

// Writes the bytes into the file at the offset, or from its end when the offset is negative.
void overwrite(const QString &path, qint64 offset, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek(offset < 0 ? file.size() + offset : offset));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A damaged file is told as it is, with the file and the engine's reason, and the program ends
// before a list shows an empty or blank store that invites new links into it. The file stays
// as it was, under its name: it is neither repaired, moved aside nor replaced.
TEST_F(LinkDatabase, ADamagedDatabaseIsToldAndTheFileLeftAsItIs)
{
    const std::pair<const char *, std::function<void(const QString &)>> damages[] = {
        { "the link table's first page overwritten",
            [](const QString &file) {
                const qint64 page
                    = readStored(file, "select rootpage from sqlite_master where name = 'link'")
                          .at(0)
                          .at(0)
                          .toLongLong();
                const qint64 pageSize
                    = readStored(file, "pragma page_size").at(0).at(0).toLongLong();
                overwrite(file, (page - 1) * pageSize, QByteArray(pageSize, '\x5a'));
            } },
        { "the file cut short",
            [](const QString &file) {
                ASSERT_TRUE(QFile::resize(file, QFileInfo(file).size() - 3192));
            } },
        { "the first page's count of cells zeroed, in a database of hundreds of links",
            [](const QString &file) {
                for (int doubling = 0; doubling < 6; ++doubling)
                    executeOn(file, "insert into link(title, url) select title, url from link");
                ASSERT_EQ(readStored(file, "select count(*) from link"), Rows({ { "704" } }));
                // The cells of the table of tables: without them the file reads as one without a
                // link table, made by a start that was cut short.
                overwrite(file, 103, QByteArray(2, '\0'));
            } },
    };
    for (const auto &[what, damage] : damages) {
        SCOPED_TRACE(what);
        QTemporaryDir databaseFolder;
        qputenv("HARROWIN_DATABASE_FOLDER", databaseFolder.path().toUtf8());
        const QString file = databaseFolder.filePath("Links.qvHR");
        openFresh();
        damage(file);
        const QByteArray damaged = contentsOf(file);
        view.log.clear();
        prompts.log.clear();

        EXPECT_FALSE(QVModelDB_Gorvin::Open(&view));
        EXPECT_THAT(prompts.log,
            ElementsAre(AllOf(StartsWith("MsgBox: The link database is damaged and cannot be "
                                         "read.\n\n"
                                  + file + "\n\ndatabase disk image is malformed"),
                            EndsWith("\n\nNothing has been changed in the file. Please put a "
                                     "copy of it that you kept in its place, or move it "
                                     "elsewhere so that the next start makes a new database."
                                     "\n\nThe application will quit now.")),
                "Quit: 1"));
        EXPECT_TRUE(view.log.isEmpty());
        EXPECT_EQ(contentsOf(file), damaged);
        EXPECT_EQ(QDir(databaseFolder.path()).entryList(QDir::Files),
            QStringList({ "Links.qvHR", "Links.qvHR.lock" }));
    }
}

// The title, link and comment of link n in one encoding or another.
using LinkTexts = std::function<QList<QByteArray>(const QByteArray &number)>;

QByteArray utf16(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

const LinkTexts latin1Texts = [](const QByteArray &n) {
    return QList<QByteArray> { n + " Caf\xe9 pictures of the r\xe9gion",
        "http://photos" + n + ".example.com/caf\xe9/%3d.jpg",
        n
            + " cr\xe8me br\xfbl\xe9"
              "e, pr\xea"
              "te \xe0 servir" };
};
const LinkTexts controlTexts = [](const QByteArray &n) {
    return QList<QByteArray> { "\x1b[1m" + n + " title in bold\x1b[0m, the rest not\x0c",
        "http://www.example.com/" + n + "/\x0c%3d.jpg",
        "\x0c" + n + "\tfirst page\x1b[4m of the comment\x0csecond page\x1b[0m" };
};
const LinkTexts utf16Texts = [](const QByteArray &n) {
    const QString number = QString::fromLatin1(n);
    return QList<QByteArray> { utf16(number + QStringLiteral(" Pictures of the month")),
        utf16(QStringLiteral("http://pictures") + number + QStringLiteral(".example.com/%3d.jpg")),
        utf16(number + QString::fromUtf8(" Grüße aus 日本")) };
};

// Every link stored anew under the password in use, with the texts given.
void storeLinks(const QString &file, const LinkTexts &texts)
{
    QVCrypt crypt;
    crypt.Init(LinkStoreSettings::Password());
    Database database;
    ASSERT_TRUE(database.Open(file));
    for (int rowid = 1; rowid <= 11; ++rowid) {
        const QByteArray number = QByteArray::number(rowid);
        const QList<QByteArray> link = texts(number);
        ASSERT_TRUE(
            database.Execute("update link set title = ?, url = ?, comment = ? where rowid = ?",
                { crypt.Encode(link.at(0)), crypt.Encode(link.at(1)), crypt.Encode(link.at(2)),
                    number }))
            << database.ErrorMessage().toStdString();
    }
}

// Under another password the values decipher to random bytes; under the right one they are
// texts, whatever their encoding and characters (control codes, UTF-16's zeros), and read as
// stored. A refused database is left as it was.
TEST_F(LinkDatabase, OpensOnlyWhenTheLinksReadAsTextUnderThePassword)
{
    const QString refused = "MsgBox: The link database does not match the password.\n\n";
    const auto anotherPassword = [] { qputenv("HARROWIN_LINKSTORE_PASSWORD", "another password"); };
    struct Case
    {
        const char *what;
        std::function<void(const QString &)> change;
        bool opens;
        LinkTexts texts;
    };
    const auto stored = [](const LinkTexts &texts) {
        return [texts](const QString &file) { storeLinks(file, texts); };
    };
    const auto storedUnderAnother = [&](const LinkTexts &texts) {
        return [texts, &anotherPassword](const QString &file) {
            storeLinks(file, texts);
            anotherPassword();
        };
    };
    const Case cases[] = {
        { "the links of another password", [&](const QString &) { anotherPassword(); }, false, {} },
        { "one damaged value under the right one",
            [](const QString &file) {
                executeOn(file, "update link set title = x'ff00ff00ff00ff00ff' where rowid = 4");
            },
            true, {} },
        { "only values too short to tell",
            [&](const QString &file) {
                executeOn(file, "update link set title = 'short', url = 'x' ");
                anotherPassword();
            },
            true, {} },
        { "no links",
            [&](const QString &file) {
                executeOn(file, "delete from link");
                anotherPassword();
            },
            true, {} },
        { "texts of Latin-1 under the right one", stored(latin1Texts), true, latin1Texts },
        { "texts of Latin-1 under another", storedUnderAnother(latin1Texts), false, {} },
        { "texts with escapes and form feeds under the right one", stored(controlTexts), true,
            controlTexts },
        { "texts with escapes and form feeds under another", storedUnderAnother(controlTexts),
            false, {} },
        { "texts of UTF-16 under the right one", stored(utf16Texts), true, utf16Texts },
        { "texts of UTF-16 under another", storedUnderAnother(utf16Texts), false, {} },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        qunsetenv("HARROWIN_LINKSTORE_PASSWORD");
        QTemporaryDir databaseFolder;
        qputenv("HARROWIN_DATABASE_FOLDER", databaseFolder.path().toUtf8());
        const QString file = databaseFolder.filePath("Links.qvHR");
        openFresh();
        c.change(file);
        const Rows before = readStored(file, "select * from link");
        prompts.log.clear();
        std::unique_ptr<QVModelDB_Gorvin> model = QVModelDB_Gorvin::Open(&view);
        EXPECT_EQ(bool(model), c.opens);
        EXPECT_EQ(readStored(file, "select * from link"), before);
        if (!c.opens) {
            EXPECT_THAT(prompts.log, ElementsAre(HasText(refused + file), "Quit: 1"));
            continue;
        }
        EXPECT_TRUE(prompts.log.isEmpty()) << prompts.log.join('\n').toStdString();
        if (c.texts) {
            model->MoveTo(table, "7");
            EXPECT_EQ(model->GetDataForKey(comment), c.texts("7").at(2));
        }
    }
    qunsetenv("HARROWIN_LINKSTORE_PASSWORD");
}

TEST_F(LinkDatabase, BackupCopiesToTheFirstFreeNameOfTheDayAndTellsAFailure)
{
    std::unique_ptr<QVModelDB_Gorvin> model = openFresh();
    const QString date = QDate::currentDate().toString(Qt::ISODate);
    const QString first = folder.filePath("Links-" + date + ".qvNM");
    const QString second = folder.filePath("Links-1-" + date + ".qvNM");
    model->BackupDBFile();
    model->BackupDBFile();
    EXPECT_TRUE(prompts.log.isEmpty());
    for (const QString &copy : { first, second })
        EXPECT_EQ(readStored(copy, "select * from link"), readStored(path(), "select * from link"));

    // A name that is free but cannot be written: a link into a folder that is not there.
    const QString third = folder.filePath("Links-2-" + date + ".qvNM");
    ASSERT_TRUE(QFile::link(folder.filePath("missing/Links.qvNM"), third));
    model->BackupDBFile();
    EXPECT_THAT(prompts.log,
        ElementsAre(HasText(QString("MsgBox: The link database could not be copied to " + third))));
}

TEST_F(ScratchDatabase, PacksEveryColumnButTheRowidAndThoseNamedRef)
{
    const std::pair<const char *, bool> names[] = {
        { "title", true },
        { "link.title", true },
        { "rowid", false },
        { "link.ROWID", false },
        { "refShowID", false },
        { "cue.reference", false },
        { "re", true },
        { "prefix", true },
    };
    for (const auto &[name, packed] : names)
        EXPECT_EQ(QVModelDB::IsPackedFieldName(name), packed) << name;

    std::unique_ptr<ScratchModel> model = ScratchModel::Open();
    ASSERT_TRUE(model);
    model->SetDefaultsForRecord({ { "name", "a default name" }, { "refCode", "reference-0001" } });
    model->NewRecord("item");
    model->SetDataForKey("item.refCode", "1", binary);
    const Rows stored = readStored(folder.filePath("Scratch.db"), "select name, refCode from item");
    ASSERT_EQ(stored.size(), 1);
    expectStoredForm(stored[0][0], "a default name");
    EXPECT_EQ(stored[0][1], binary);
    EXPECT_EQ(model->GetDataForKey("item.name"), "a default name");
    EXPECT_EQ(model->GetDataForKey("item.refCode"), binary);
    EXPECT_TRUE(prompts.log.isEmpty());
}

TEST_F(ScratchDatabase, TellsQueriesWithoutRecordSetsAndHasNoBackupOfItsOwn)
{
    std::unique_ptr<ScratchModel> model = ScratchModel::Open();
    ASSERT_TRUE(model);
    model->MoveNext("unknown");
    model->RunQuery("empty", "");
    EXPECT_EQ(model->Count("empty"), 0);
    EXPECT_EQ(model->GetDataForKey("empty.name"), "(NULL)");
    EXPECT_EQ(model->GetKeyValue("empty"), "(NULL)");
    model->BackupDBFile();
    EXPECT_THAT(prompts.log,
        ElementsAre("MsgBox: Move...: No RS", "MsgBox: QVModelDB: Empty query",
            HasText("MsgBox: No recordset found : "),
            "MsgBox: Internal error: Please report code CDM-BA"));
}
