#include "platform/database.h"

#include <fcntl.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStringList>

#include "platform/buildfilelock.h"
#include "platform/databaserecord.h"
#include "platform/recordset.h"
#include "platform/regularfile.h"
#include "platform/sqliteconnection.h"

namespace {

// Copies the source's main database over the target's; the error lands in the target.
bool copyDatabase(SqliteConnection &source, SqliteConnection &target)
{
    sqlite3_backup *backup = sqlite3_backup_init(target.Handle(), "main", source.Handle(), "main");
    if (!backup)
        return target.FailFromEngine();
    sqlite3_backup_step(backup, -1);
    return sqlite3_backup_finish(backup) == SQLITE_OK ? target.Succeed() : target.FailFromEngine();
}

// A rename is in the folder's own data; without this a power cut can undo it.
void syncFolder(const QString &path)
{
    const int folder = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
        O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        return;
    ::fsync(folder);
    ::close(folder);
}

} // namespace

Database::Database()
    : myConnection(std::make_shared<SqliteConnection>())
{ }

Database::~Database()
{
    Close();
}

bool Database::Open(const QString &path)
{
    return connect(path, SQLITE_OPEN_READWRITE);
}

bool Database::Create(const QString &path)
{
    return connect(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
}

bool Database::connect(const QString &path, int flags)
{
    // Record sets of the old file keep its connection object, now closed.
    myConnection->Close();
    myConnection = std::make_shared<SqliteConnection>(path, flags);
    return myConnection->IsOpen();
}

bool Database::CreateWhole(const QString &path, const std::function<bool()> &build)
{
    const BuildFileLock building(path);
    if (building.FileName().isEmpty()) {
        Close();
        return myConnection->Fail(SQLITE_CANTOPEN, building.ErrorString());
    }
    bool placed = false;
    const auto removeUnlessPlaced = qScopeGuard([&] {
        if (placed)
            return;
        const int code = ErrorCode();
        const QString message = ErrorMessage();
        Close(); // rolls back, so the engine leaves no journal behind
        QFile::remove(building.FileName());
        myConnection->Fail(code ? code : SQLITE_ABORT,
            message.isEmpty() ? QStringLiteral("the new database was not filled") : message);
    });
    if (!Create(building.FileName()) || !Begin() || !build() || !Commit())
        return false;
    Close();
    QString error;
    const RegularFile::MoveOutcome moved
        = RegularFile::MoveToFreeName(building.FileName(), path, error);
    if (moved != RegularFile::MoveOutcome::Moved)
        return myConnection->Fail(SQLITE_CANTOPEN,
            moved == RegularFile::MoveOutcome::NameTaken
                ? QStringLiteral("another file has the database's name: ") + path
                : error);
    placed = true;
    syncFolder(path);
    return myConnection->Succeed();
}

void Database::Close()
{
    myConnection->Close();
}

bool Database::Execute(const QString &sql, const QList<QByteArray> &values)
{
    return myConnection->Execute(sql, values);
}

std::shared_ptr<RecordSet> Database::Select(const QString &sql, const QList<QByteArray> &values)
{
    std::optional<QueryResult> result = myConnection->Query(sql, values);
    if (!result)
        return {};
    return std::make_shared<RecordSet>(myConnection, std::move(*result));
}

bool Database::InsertRecord(const QString &table, const DatabaseRecord &record)
{
    const QString target = SqliteConnection::QuoteIdentifier(table);
    if (record.Columns().isEmpty())
        return Execute(QStringLiteral("INSERT INTO ") + target + QStringLiteral(" DEFAULT VALUES"));
    QStringList names;
    QStringList parameters;
    QList<QByteArray> values;
    for (const auto &[name, value] : record.Columns()) {
        names.append(SqliteConnection::QuoteIdentifier(name));
        parameters.append(QStringLiteral("?"));
        values.append(value);
    }
    return Execute(QStringLiteral("INSERT INTO ") + target + QStringLiteral(" (")
            + names.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (")
            + parameters.join(QStringLiteral(", ")) + QLatin1Char(')'),
        values);
}

bool Database::Begin()
{
    return Execute(QStringLiteral("BEGIN"));
}

bool Database::Commit()
{
    if (myConnection->IsOpen() && sqlite3_get_autocommit(myConnection->Handle()))
        return myConnection->Succeed();
    return Execute(QStringLiteral("COMMIT"));
}

bool Database::Rollback()
{
    return Execute(QStringLiteral("ROLLBACK"));
}

bool Database::CheckStructure()
{
    // A few faults tell that the file is damaged and where; the full list can be long.
    const std::shared_ptr<RecordSet> rows = Select(QStringLiteral("PRAGMA quick_check(3)"));
    if (!rows)
        return false;
    QStringList faults;
    for (; !rows->AtEnd(); rows->MoveNext()) {
        // The first fault comes after a line that names the database ("*** in database main
        // ***"), the only one here.
        const QStringList lines = QString::fromUtf8(rows->Field(1)).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            if (!line.startsWith(QLatin1String("***")))
                faults.append(line);
        }
    }
    if (faults == QStringList { QStringLiteral("ok") })
        return myConnection->Succeed();
    return myConnection->Fail(SQLITE_CORRUPT,
        QString::fromUtf8(sqlite3_errstr(SQLITE_CORRUPT)) + QStringLiteral(":\n")
            + faults.join(QLatin1Char('\n')));
}

bool Database::BackupTo(const QString &path)
{
    if (!myConnection->FailIfClosed())
        return false;
    const bool existed = QFileInfo::exists(path);
    SqliteConnection target(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    if (target.IsOpen() && copyDatabase(*myConnection, target))
        return myConnection->Succeed();
    myConnection->Fail(target.ErrorCode(), target.ErrorMessage());
    target.Close();
    // A partial copy would pass for a backup.
    if (!existed)
        QFile::remove(path);
    return false;
}

int Database::ErrorCode() const
{
    return myConnection->ErrorCode();
}

QString Database::ErrorMessage() const
{
    return myConnection->ErrorMessage();
}

QStringList Database::CompanionFiles(const QString &path)
{
    return { path + QStringLiteral("-journal"), path + QStringLiteral("-wal"),
        path + QStringLiteral("-shm") };
}
