#include "linkstore/qvmodeldb.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <sqlite3.h>

#include "foundation/appservices.h"
#include "foundation/programfilelock.h"
#include "linkstore/linkstoresettings.h"
#include "linkstore/qvcrypt.h"
#include "platform/buildfilelock.h"
#include "platform/databaserecord.h"
#include "platform/decodetext.h"
#include "platform/exceptions.h"
#include "platform/prompts.h"
#include "platform/recordset.h"

namespace {

const QString rowidName = QStringLiteral("rowid");

// The query name of a name or data key: the text before its first ".".
QString queryName(const QString &name)
{
    return name.section(QLatin1Char('.'), 0, 0);
}

void tell(const QString &message)
{
    Prompts::Current().MsgBox(message);
}

// A block that the cipher must change and give back, so that a plug-in that lacks or
// fails a method is found here, before anything is written.
void checkCipher(const QVCrypt &crypt)
{
    const QByteArray probe = QByteArrayLiteral("linkstore");
    const QByteArray stored = crypt.Encode(probe);
    if (stored.left(8) == probe.left(8) || crypt.Decode(stored) != probe)
        throw PluginException(QStringLiteral("The plug-in cipherplug does not encipher."));
}

// The folder or an existing file cannot be written. A file that does not exist yet is
// judged by its folder alone: the first start connects before the file is made.
bool isWriteProtected(const QString &path)
{
    const QFileInfo file(path);
    const QFileInfo folder(file.absolutePath());
    return (folder.exists() && !folder.isWritable()) || (file.exists() && !file.isWritable());
}

// The database file itself and the files in which the engine keeps its unfinished writes to it.
QStringList filesOf(const QString &path)
{
    return QStringList { path } + Database::CompanionFiles(path);
}

bool anyFileOf(const QString &path)
{
    const QStringList files = filesOf(path);
    return std::any_of(files.cbegin(), files.cend(),
        [](const QString &file) { return QFileInfo::exists(file); });
}

// Moves a database file that is not what the model keeps, with the engine's files that go
// with it, beside it under "<file>.unfinished" (numbered when taken), never over another
// file: nothing the user had is lost. Answers the new name, or "" with the reason.
QString setAside(const QString &path, QString &error)
{
    for (int number = 1; number <= 100; ++number) {
        const QString aside = RegularFile::NumberedName(path + QStringLiteral(".unfinished"), number);
        if (anyFileOf(aside))
            continue;
        const QStringList from = filesOf(path);
        const QStringList to = filesOf(aside);
        for (qsizetype file = 0; file < from.size(); ++file) {
            if (QFileInfo::exists(from.at(file))
                && RegularFile::MoveToFreeName(from.at(file), to.at(file), error)
                    != RegularFile::MoveOutcome::Moved)
                return {};
        }
        return aside;
    }
    error = QStringLiteral("no free name to keep it under");
    return {};
}

constexpr qsizetype blockSize = 8;

// The bytes of deciphered blocks, counted by value, apart for even and odd places in a block:
// UTF-16 keeps its high bytes at one of them.
using ByteCounts = std::array<std::array<qint64, 256>, 2>;

// Whether bytes are as random as those deciphered under another key: every value about as
// likely as any other at each place, so that two bytes at places of the same kind are equal
// at a rate of 1/256. Texts use some values far more than others: their rate is at least twice
// that (UTF-16 of Chinese, the least; UTF-8 of it 4 times, Latin-1 and ASCII 10 times, UTF-16
// of Latin letters 100 times). The verdict waits for enough pairs of bytes that random ones
// stay five standard deviations below the middle rate, 1.5 times 1/256, and then texts stay
// above it.
bool looksRandom(const ByteCounts &counts)
{
    double pairs = 0;
    double equalPairs = 0;
    for (const auto &place : counts) {
        double bytes = 0;
        for (const qint64 count : place) {
            bytes += double(count);
            equalPairs += double(count) * double(count - 1) / 2;
        }
        pairs += bytes * (bytes - 1) / 2;
    }
    const double randomPairs = pairs / 256;
    const double deviation = std::sqrt(randomPairs * 255 / 256);
    const double margin = 0.5 * randomPairs;
    return margin >= 5 * deviation && equalPairs < randomPairs + margin;
}

} // namespace

QVModelDB::QVModelDB(QVView *view)
    : QVModel(view)
{ }

QVModelDB::~QVModelDB() = default;

bool QVModelDB::OpenDatabase()
{
    return keyCipher() && connectToDB() && CheckContent();
}

bool QVModelDB::keyCipher()
{
    try {
        myCrypt = std::make_unique<QVCrypt>();
        myCrypt->Init(LinkStoreSettings::Password());
        checkCipher(*myCrypt);
        return true;
    } catch (const PluginException &exception) {
        FailFatally(ApplicationName()
            + QStringLiteral(" can't use its link database: the cipher plug-in cipherplug, which "
                             "keeps the stored links enciphered, is missing or incomplete.\n\n")
            + exception.Message() + QStringLiteral("\n\nThe application will quit now."));
        return false;
    }
}

bool QVModelDB::connectToDB()
{
    const QString path = QDir(LinkStoreSettings::DatabaseFolder()).absoluteFilePath(DBName());
    if (isWriteProtected(path)) {
        Prompts::Current().Beep();
        FailFatally(QStringLiteral(
            "The database's folder or the database file itself is write protected.\n\n"
            "Please disable the write protection or copy the application and its database "
            "file to a writeable directory.\n\nThe application will quit now."));
        return false;
    }
    if (!lockFile(path))
        return false;
    // What starts that were cut short left; with the file locked, no other build runs.
    BuildFileLock::RemoveLeftovers(path);
    if (QFileInfo::exists(path)) {
        const std::optional<QStringList> tables = openFile(path);
        if (!tables)
            return false;
        if (!IsCreated(*tables)) {
            myDb.Close();
            if (!keepUnfinished(path) || !CreateEmptyDatabase(path) || !openFile(path))
                return false;
        }
    } else {
        if (anyFileOf(path)) {
            // The engine would take a journal left without its file for one of the new file's.
            QString error;
            setAside(path, error);
        }
        if (!CreateEmptyDatabase(path) || !openFile(path))
            return false;
    }
    myDBFile = path;
    myStamp = RegularFile::StampOf(path);
    return true;
}

// A second program on the file would write over the first one's changes, and neither would
// show the rows as the file holds them.
bool QVModelDB::lockFile(const QString &path)
{
    return LockProgramFile(path, QStringLiteral("the link database"), myLock);
}

// Opening succeeds on any file; the engine's check of every page tells whether it is a sound
// database before anything is read from it, moved or written.
std::optional<QStringList> QVModelDB::openFile(const QString &path)
{
    if (!myDb.Open(path)) {
        // A file cut short within its first page.
        if (myDb.ErrorCode() == SQLITE_CORRUPT)
            failUnreadable(path);
        else
            FailFatally(QStringLiteral("Failed to open the link database\n\n") + path
                + QStringLiteral("\n\n") + myDb.ErrorMessage());
        return std::nullopt;
    }
    std::shared_ptr<RecordSet> rows;
    if (myDb.CheckStructure())
        rows = myDb.Select(QStringLiteral("select name from sqlite_master where type = 'table'"));
    if (!rows) {
        failUnreadable(path);
        return std::nullopt;
    }
    QStringList tables;
    for (; !rows->AtEnd(); rows->MoveNext())
        tables.append(QString::fromUtf8(rows->Field(1)));
    return tables;
}

void QVModelDB::failUnreadable(const QString &path)
{
    const int code = myDb.ErrorCode();
    const bool damaged = code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
    FailFatally((damaged ? QStringLiteral("The link database is damaged and cannot be read.")
                         : QStringLiteral("The link database cannot be read."))
        + QStringLiteral("\n\n") + path + QStringLiteral("\n\n") + myDb.ErrorMessage()
        + QStringLiteral("\n\nNothing has been changed in the file.")
        + (damaged ? QStringLiteral(" Please put a copy of it that you kept in its place, or "
                                    "move it elsewhere so that the next start makes a new "
                                    "database.")
                   : QString())
        + QStringLiteral("\n\nThe application will quit now."));
}

// A sound file without the model's tables was never finished, as when a start that made it
// was cut short; it makes way for a new one and is kept.
bool QVModelDB::keepUnfinished(const QString &path)
{
    QString error;
    const QString aside = setAside(path, error);
    if (aside.isEmpty()) {
        FailFatally(QStringLiteral("The database file\n\n") + path
            + QStringLiteral("\n\nholds no data of the application, and it could not be moved "
                             "aside to make way for a new one: ")
            + error + QStringLiteral("\n\nThe application will quit now."));
        return false;
    }
    tell(QStringLiteral("The database file\n\n") + path
        + QStringLiteral("\n\nholds no data of the application: it may be left over from a start "
                         "that was interrupted while it was being made. It is kept as\n\n")
        + aside + QStringLiteral("\n\nand a new database takes its place."));
    return true;
}

// The engine keeps pages of the file that it read; a file copied over in place can look
// unchanged to it and would then be written with pages of the one before.
bool QVModelDB::reopen()
{
    myDb.Close();
    myStamp = RegularFile::StampOf(myDBFile);
    const std::optional<QStringList> tables = openFile(myDBFile);
    if (!tables)
        return false;
    if (!IsCreated(*tables)) {
        FailFatally(QStringLiteral("The database file\n\n") + myDBFile
            + QStringLiteral("\n\nthat took the link database's place holds no data of the "
                             "application. Nothing has been changed in it.\n\nThe application "
                             "will quit now."));
        return false;
    }
    return CheckContent();
}

bool QVModelDB::IsCreated(const QStringList &) const
{
    return true;
}

bool QVModelDB::CheckContent()
{
    return true;
}

bool QVModelDB::CreateEmptyDatabase(const QString &)
{
    return true;
}

QString QVModelDB::DBName() const
{
    return {};
}

void QVModelDB::BackupDBFile()
{
    tell(QStringLiteral("Internal error: Please report code CDM-BA"));
}

int QVModelDB::Count(const QString &name) const
{
    const RecordSet *rows = recordSet(name);
    return rows ? int(rows->RecordCount()) : 0;
}

void QVModelDB::RunQuery(const QString &name, const QString &sql)
{
    if (sql.isEmpty())
        tell(QStringLiteral("QVModelDB: Empty query"));
    if (!select(name, sql))
        tell(QStringLiteral("No recordset found : ") + myDb.ErrorMessage());
}

bool QVModelDB::RunFirstQuery(const QString &name, const QString &sql)
{
    if (select(name, sql))
        return true;
    failUnreadable(myDBFile);
    return false;
}

bool QVModelDB::select(const QString &name, const QString &sql)
{
    QueryEntry &entry = myRSDict[queryName(name)];
    entry.query = sql;
    if (entry.recordSet)
        entry.recordSet->Close();
    entry.recordSet = myDb.Select(sql);
    return bool(entry.recordSet);
}

// A query that ran and failed has been told; only one that never ran is told here.
void QVModelDB::requery(const QString &name)
{
    const QString key = queryName(name);
    if (!myRSDict.contains(key))
        tell(QStringLiteral("Move...: No RS"));
    RunQuery(key, myRSDict.value(key).query);
}

void QVModelDB::MoveFirst(const QString &name)
{
    requery(name);
}

void QVModelDB::MovePrevious(const QString &name)
{
    if (RecordSet *rows = recordSet(name))
        rows->MovePrevious();
    else
        tell(QStringLiteral("Move...: No RS"));
}

void QVModelDB::MoveNext(const QString &name)
{
    if (RecordSet *rows = recordSet(name))
        rows->MoveNext();
    else
        tell(QStringLiteral("Move...: No RS"));
}

void QVModelDB::MoveLast(const QString &name)
{
    if (RecordSet *rows = recordSet(name))
        rows->MoveLast();
    else
        tell(QStringLiteral("Move...: No RS"));
}

void QVModelDB::MoveTo(const QString &name, const QString &keyValue)
{
    requery(name);
    if (RecordSet *rows = recordSet(name))
        stepTo(*rows, keyValue);
}

QString QVModelDB::GetKeyValue(const QString &name) const
{
    const RecordSet *rows = recordSet(name);
    return rows ? QString::fromUtf8(rows->Field(rowidName)) : QStringLiteral("(NULL)");
}

bool QVModelDB::LastReadSucceeded(const QString &name) const
{
    return recordSet(name);
}

QByteArray QVModelDB::GetDataForKey(const QString &key) const
{
    const RecordSet *rows = recordSet(key);
    if (!rows)
        return QByteArrayLiteral("(NULL)");
    const QByteArray stored = rows->Field(key.section(QLatin1Char('.'), 1, 1));
    return IsPackedFieldName(key) ? Unpack(stored) : stored;
}

void QVModelDB::SetDataForKey(const QString &key, const QString &keyValue, const QByteArray &value)
{
    const QString notStored = QStringLiteral("The change was not stored");
    if (!findRowToWrite(key, keyValue, notStored, [this] { tellNotStored(); }))
        return;
    // Equal texts: a field that shows a stored Latin-1 text and was not edited is no edit.
    // Letter case counts.
    if (DecodeText(GetDataForKey(key)) == DecodeText(value))
        return;
    const QString field = key.section(QLatin1Char('.'), 1, 1);
    RecordSet *rows = recordSet(key);
    if (rows->Edit() && rows->SetField(field, IsPackedFieldName(field) ? Pack(value) : value)
        && rows->Update()) {
        wrote();
        NotifySelectedDataChanged();
        return;
    }
    if (myDb.ErrorCode() == SQLITE_NOTFOUND) {
        changedElsewhere(notStored);
        return;
    }
    tellNotStored();
    // Drops the edit that was not written, so the model answers what the file holds and
    // the view can show that again.
    findRow(key, keyValue);
}

void QVModelDB::tellNotStored()
{
    tell(QStringLiteral("Your change could not be stored in the link database:\n\n")
        + myDb.ErrorMessage() + QStringLiteral("\n\n") + myDBFile
        + QStringLiteral("\n\nThe field shows the stored text again."));
}

void QVModelDB::NewRecord(const QString &name)
{
    NewRecord(name, {});
}

void QVModelDB::NewRecord(const QString &name, const QVRecord &values)
{
    if (!unchangedElsewhere(QStringLiteral("The record was not added")))
        return;
    if (!NewRecordWithoutNotification(name, values)) {
        tell(QStringLiteral("The record could not be added: ") + myDb.ErrorMessage());
        return;
    }
    wrote();
    const QString query = myRSDict.value(queryName(name)).query;
    if (!query.isEmpty())
        RunQuery(name, query);
    NotifyChanged();
}

bool QVModelDB::NewRecordWithoutNotification(const QString &name, const QVRecord &values)
{
    QVRecord fields = values;
    AddDefaultsToRecord(fields);
    DatabaseRecord record;
    for (const auto &[column, value] : fields.Fields())
        record.SetColumn(column, IsPackedFieldName(column) ? Pack(value) : value);
    return myDb.InsertRecord(queryName(name), record);
}

void QVModelDB::DeleteSelectedRecord(const QString &name, const QString &keyValue)
{
    const QString nothingDeleted = QStringLiteral("Nothing was deleted");
    const auto cannotDelete = [this] {
        tell(QStringLiteral("The record could not be deleted: ") + myDb.ErrorMessage());
    };
    if (!findRowToWrite(name, keyValue, nothingDeleted, cannotDelete))
        return;
    if (recordSet(name)->DeleteRecord()) {
        wrote();
        NotifyChanged();
    } else if (myDb.ErrorCode() == SQLITE_NOTFOUND) {
        changedElsewhere(nothingDeleted);
    } else {
        cannotDelete();
    }
}

void QVModelDB::CloneSelectedRecord(const QString &name, const QString &keyValue)
{
    const auto cannotCopy = [this] {
        tell(QStringLiteral("The record could not be copied: ") + myDb.ErrorMessage());
    };
    if (findRowToWrite(name, keyValue, QStringLiteral("Nothing was copied"), cannotCopy))
        NewRecord(name, unpackedRow(*recordSet(name)));
}

bool QVModelDB::findRowToWrite(const QString &name, const QString &keyValue, const QString &outcome,
    const std::function<void()> &tellUnread)
{
    if (!unchangedElsewhere(outcome))
        return false;
    switch (findRow(name, keyValue)) {
    case Row::Found:
        return true;
    case Row::Gone:
        changedElsewhere(outcome);
        return false;
    case Row::Unread:
        tellUnread();
        return false;
    }
    return false;
}

bool QVModelDB::unchangedElsewhere(const QString &outcome)
{
    if (RegularFile::StampOf(myDBFile) == myStamp)
        return true;
    changedElsewhere(outcome);
    return false;
}

// Another program changed the file (or deleted the row) since the view was filled: a write
// now could land on another record than the one the user sees. The user learns that nothing
// was written, and the view shows the records as they are now.
void QVModelDB::changedElsewhere(const QString &outcome)
{
    tell(outcome
        + QStringLiteral(": the link database was changed by another program since it was "
                         "read, and nothing was written into it.\n\n")
        + myDBFile + QStringLiteral("\n\nThe list now shows the records as they are stored."));
    if (reopen())
        NotifyChanged();
}

void QVModelDB::wrote()
{
    myStamp = RegularFile::StampOf(myDBFile);
}

bool QVModelDB::ReadsUnderItsKey(const QString &name)
{
    RecordSet *rows = recordSet(name);
    if (!rows)
        return true;
    // Equal blocks are stored equal under any key and decipher to equal bytes: each counts once.
    QSet<QByteArray> blocks;
    for (rows->MoveFirst(); !rows->AtEnd(); rows->MoveNext()) {
        for (qsizetype position = 1; position <= rows->FieldCount(); ++position) {
            if (!IsPackedFieldName(rows->FieldName(position)))
                continue;
            const QByteArray stored = rows->Field(position);
            for (qsizetype at = 0; at + blockSize <= stored.size(); at += blockSize)
                blocks.insert(stored.mid(at, blockSize));
        }
    }
    rows->MoveFirst();
    ByteCounts counts {};
    for (const QByteArray &block : std::as_const(blocks)) {
        const QByteArray plain = Unpack(block);
        for (qsizetype at = 0; at < plain.size(); ++at)
            ++counts[at % 2][static_cast<unsigned char>(plain.at(at))];
    }
    return !looksRandom(counts);
}

QVRecord QVModelDB::unpackedRow(const RecordSet &rows) const
{
    QVRecord record;
    for (qsizetype position = 1; position <= rows.FieldCount(); ++position) {
        const QString name = rows.FieldName(position);
        if (name.compare(rowidName, Qt::CaseInsensitive) == 0)
            continue;
        const QByteArray stored = rows.Field(position);
        record.Set(name, IsPackedFieldName(name) ? Unpack(stored) : stored);
    }
    return record;
}

QVModelDB::Row QVModelDB::findRow(const QString &name, const QString &keyValue)
{
    const QString key = queryName(name);
    if (!select(key, myRSDict.value(key).query))
        return Row::Unread;
    RecordSet *rows = recordSet(key);
    stepTo(*rows, keyValue);
    return rows->AtEnd() ? Row::Gone : Row::Found;
}

void QVModelDB::stepTo(RecordSet &rows, const QString &keyValue)
{
    const QByteArray rowid = keyValue.toUtf8();
    while (!rows.AtEnd() && rows.Field(rowidName) != rowid)
        rows.MoveNext();
}

RecordSet *QVModelDB::recordSet(const QString &name) const
{
    return myRSDict.value(queryName(name)).recordSet.get();
}

QByteArray QVModelDB::Pack(const QByteArray &text) const
{
    return text.isNull() ? text : myCrypt->Encode(text);
}

QByteArray QVModelDB::Unpack(const QByteArray &stored) const
{
    return stored.isNull() ? stored : myCrypt->Decode(stored);
}

bool QVModelDB::IsPackedFieldName(const QString &name)
{
    const QString column
        = name.contains(QLatin1Char('.')) ? name.section(QLatin1Char('.'), 1, 1) : name;
    return column.compare(rowidName, Qt::CaseInsensitive) != 0
        && !column.startsWith(QStringLiteral("ref"), Qt::CaseInsensitive);
}

void QVModelDB::FailFatally(const QString &message)
{
    tell(message);
    Prompts::Current().Quit(1);
}

QString QVModelDB::ApplicationName()
{
    return ApplicationFileName();
}
