#include "linkstore/qvmodeldb.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "foundation/appservices.h"
#include "linkstore/linkstoresettings.h"
#include "linkstore/qvcrypt.h"
#include "platform/databaserecord.h"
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
    if (!QFileInfo::exists(path) && !CreateEmptyDatabase(path))
        return false;
    // Opening succeeds on any file; the first read tells whether it is a database.
    if (!myDb.Open(path) || !myDb.Select(QStringLiteral("SELECT count(*) FROM sqlite_master"))) {
        FailFatally(QStringLiteral("Failed to open the link database"));
        return false;
    }
    myDBFile = path;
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
    QueryEntry &entry = myRSDict[queryName(name)];
    entry.query = sql;
    if (entry.recordSet)
        entry.recordSet->Close();
    if (sql.isEmpty())
        tell(QStringLiteral("QVModelDB: Empty query"));
    entry.recordSet = myDb.Select(sql);
    if (!entry.recordSet)
        tell(QStringLiteral("No recordset found : ") + myDb.ErrorMessage());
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
    RecordSet *rows = rowFor(key, keyValue);
    // Exact bytes: an edit that only changes letter case is an edit.
    if (!rows || GetDataForKey(key) == value)
        return;
    const QString field = key.section(QLatin1Char('.'), 1, 1);
    if (!rows->Edit() || !rows->SetField(field, IsPackedFieldName(field) ? Pack(value) : value)
        || !rows->Update()) {
        tell(QStringLiteral("SDFK:  ") + myDb.ErrorMessage());
        // Drops the edit that was not written, so the model answers what the file holds.
        MoveTo(key, keyValue);
        return;
    }
    NotifySelectedDataChanged();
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
    RecordSet *rows = rowFor(name, keyValue);
    if (!rows)
        return;
    if (!rows->DeleteRecord()) {
        tell(QStringLiteral("The record could not be deleted: ") + myDb.ErrorMessage());
        return;
    }
    NotifyChanged();
}

void QVModelDB::CloneSelectedRecord(const QString &name, const QString &keyValue)
{
    if (const RecordSet *rows = rowFor(name, keyValue))
        NewRecord(name, unpackedRow(*rows));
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
