#include "linkstore/qvmodeldb.h"

#include <algorithm>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <sqlite3.h>

#include "foundation/appservices.h"
#include "linkstore/linkstoresettings.h"
#include "linkstore/qvcrypt.h"
#include "platform/databaserecord.h"
#include "platform/exceptions.h"
#include "platform/prompts.h"
#include "platform/recordset.h"
#include "platform/regularfile.h"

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

// Control characters other than tab, line feed and carriage return, which no text holds in
// any encoding. Bytes deciphered under another key are as good as random, and nearly two
// blocks of three hold one of these; a text of the right key holds none, whether it is UTF-8,
// Latin-1 or another encoding.
bool holdsNoText(const QByteArray &bytes)
{
    return std::any_of(bytes.cbegin(), bytes.cend(), [](char byte) {
        const auto code = static_cast<unsigned char>(byte);
        return (code < 0x20 && code != '\t' && code != '\n' && code != '\r') || code == 0x7f;
    });
}

} // namespace

QVModelDB::QVModelDB(QVView *view)
    : QVModel(view)
{ }

QVModelDB::~QVModelDB() = default;

bool QVModelDB::OpenDatabase()
{
    return keyCipher() && connectToDB();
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
    if (QFileInfo::exists(path)) {
        const std::optional<QStringList> tables = openFile(path);
        if (!tables)
            return false;
        if (IsCreated(*tables)) {
            myDBFile = path;
            return true;
        }
        myDb.Close();
        if (!keepUnfinished(path))
            return false;
    } else if (anyFileOf(path)) {
        // The engine would take a journal left without its file for one of the new file's.
        QString error;
        setAside(path, error);
    }
    if (!CreateEmptyDatabase(path) || !openFile(path))
        return false;
    myDBFile = path;
    return true;
}

// Opening succeeds on any file; the first read tells whether it is a database.
std::optional<QStringList> QVModelDB::openFile(const QString &path)
{
    std::shared_ptr<RecordSet> rows;
    if (myDb.Open(path))
        rows = myDb.Select(QStringLiteral("select name from sqlite_master where type = 'table'"));
    if (!rows) {
        FailFatally(QStringLiteral("Failed to open the link database\n\n") + path
            + QStringLiteral("\n\n") + myDb.ErrorMessage());
        return std::nullopt;
    }
    QStringList tables;
    for (; !rows->AtEnd(); rows->MoveNext())
        tables.append(QString::fromUtf8(rows->Field(1)));
    return tables;
}

// A file without the model's tables was never finished, as when a start that made it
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

bool QVModelDB::IsCreated(const QStringList &) const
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
    const int code = myDb.ErrorCode();
    const bool damaged = code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
    FailFatally((damaged ? QStringLiteral("The link database is damaged and cannot be read.")
                         : QStringLiteral("The link database cannot be read."))
        + QStringLiteral("\n\n") + myDBFile + QStringLiteral("\n\n") + myDb.ErrorMessage()
        + QStringLiteral("\n\nNothing has been changed in the file.")
        + (damaged ? QStringLiteral(" Please put a copy of it that you kept in its place, or "
                                    "move it elsewhere so that the next start makes a new "
                                    "database.")
                   : QString())
        + QStringLiteral("\n\nThe application will quit now."));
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

void QVModelDB::requery(const QString &name)
{
    if (!recordSet(name))
        tell(QStringLiteral("Move...: No RS"));
    const QString key = queryName(name);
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
    RecordSet *rows = recordSet(name);
    if (!rows)
        return;
    const QByteArray rowid = keyValue.toUtf8();
    while (!rows->AtEnd() && rows->Field(rowidName) != rowid)
        rows->MoveNext();
}

QString QVModelDB::GetKeyValue(const QString &name) const
{
    const RecordSet *rows = recordSet(name);
    return rows ? QString::fromUtf8(rows->Field(rowidName)) : QStringLiteral("(NULL)");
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
    RecordSet *rows = rowFor(key, keyValue);
    if (!rows) {
        recordGone(key, notStored);
        return;
    }
    // Exact bytes: an edit that only changes letter case is an edit.
    if (GetDataForKey(key) == value)
        return;
    const QString field = key.section(QLatin1Char('.'), 1, 1);
    if (rows->Edit() && rows->SetField(field, IsPackedFieldName(field) ? Pack(value) : value)
        && rows->Update()) {
        NotifySelectedDataChanged();
        return;
    }
    if (myDb.ErrorCode() == SQLITE_NOTFOUND) {
        recordGone(key, notStored);
        return;
    }
    tell(QStringLiteral("Your change could not be stored in the link database:\n\n")
        + myDb.ErrorMessage() + QStringLiteral("\n\n") + myDBFile
        + QStringLiteral("\n\nThe field shows the stored text again."));
    // Drops the edit that was not written, so the model answers what the file holds and
    // the view can show that again.
    MoveTo(key, keyValue);
}

void QVModelDB::NewRecord(const QString &name)
{
    NewRecord(name, {});
}

void QVModelDB::NewRecord(const QString &name, const QVRecord &values)
{
    if (!NewRecordWithoutNotification(name, values)) {
        tell(QStringLiteral("The record could not be added: ") + myDb.ErrorMessage());
        return;
    }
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
    RecordSet *rows = rowFor(name, keyValue);
    if (!rows) {
        recordGone(name, nothingDeleted);
        return;
    }
    if (!rows->DeleteRecord()) {
        if (myDb.ErrorCode() == SQLITE_NOTFOUND)
            recordGone(name, nothingDeleted);
        else
            tell(QStringLiteral("The record could not be deleted: ") + myDb.ErrorMessage());
        return;
    }
    NotifyChanged();
}

void QVModelDB::CloneSelectedRecord(const QString &name, const QString &keyValue)
{
    if (const RecordSet *rows = rowFor(name, keyValue))
        NewRecord(name, unpackedRow(*rows));
    else
        recordGone(name, QStringLiteral("Nothing was copied"));
}

// Another program may delete a row while the list shows it. The user learns that the
// action found no record, and the view shows the records as they are now. Without a
// record set the failed query has been told already.
void QVModelDB::recordGone(const QString &name, const QString &outcome)
{
    if (!recordSet(name))
        return;
    tell(outcome
        + QStringLiteral(": the record is no longer in the database; another program may have "
                         "deleted it.\n\nThe list now shows the records as they are stored."));
    NotifyChanged();
}

bool QVModelDB::ReadsUnderItsKey(const QString &name)
{
    RecordSet *rows = recordSet(name);
    if (!rows)
        return true;
    qsizetype text = 0;
    qsizetype noText = 0;
    for (rows->MoveFirst(); !rows->AtEnd(); rows->MoveNext()) {
        for (qsizetype position = 1; position <= rows->FieldCount(); ++position) {
            const QByteArray stored = rows->Field(position);
            // Shorter values are stored as they are and read the same under any key.
            if (stored.size() < 8 || !IsPackedFieldName(rows->FieldName(position)))
                continue;
            const QByteArray plain = Unpack(stored);
            if (holdsNoText(plain))
                ++noText;
            else if (QString::fromUtf8(plain).toUtf8() == plain)
                ++text;
        }
    }
    rows->MoveFirst();
    return noText <= text;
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

RecordSet *QVModelDB::rowFor(const QString &name, const QString &keyValue)
{
    MoveTo(name, keyValue);
    RecordSet *rows = recordSet(name);
    return rows && !rows->AtEnd() ? rows : nullptr;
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
    if (const AppServices *app = App())
        return app->ApplicationName();
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}
