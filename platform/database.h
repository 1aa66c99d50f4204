#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "platform/object.h"

class DatabaseRecord;
class RecordSet;
class SqliteConnection;

// A connection to an SQLite database file.
//
// Every operation answers whether it succeeded and leaves its outcome in ErrorCode (the
// engine's primary result code, 0 for none) and ErrorMessage; nothing throws. Record sets
// selected here record their own writes in the same place.
//
// Values are bytes: a null QByteArray is SQL NULL, any other is stored as text of exactly
// its bytes, and each goes into the SQL as a bound parameter; table and column names are
// quoted. Each call takes one statement.
//
// Outside Begin and Commit the engine commits every statement by itself, so an insert,
// update or delete is in the file when its call returns.
class Database final : public Object
{
public:
    Database();
    ~Database() override;

    // Opens an existing database file, closing the one that was open.
    bool Open(const QString &path);
    // Opens the file, making a new, empty database when it does not exist.
    bool Create(const QString &path);
    // Makes a new database file at path that is never seen half made: it is built under a
    // name of its own in the same folder (see BuildFileLock), `build` fills it through this
    // object within one transaction, and only once that is committed is the file renamed
    // to path. When a file is at path already, or takes that name while this one is built,
    // or a step fails or throws, the file built is removed and the file at path, if any,
    // stays as it is (another start may have made it). The database is closed when this
    // returns.
    bool CreateWhole(const QString &path, const std::function<bool()> &build);
    // Closes the file; a transaction still open is rolled back.
    void Close();

    bool Execute(const QString &sql, const QList<QByteArray> &values = {});
    // The rows of a query, or null on failure.
    std::shared_ptr<RecordSet> Select(const QString &sql, const QList<QByteArray> &values = {});
    bool InsertRecord(const QString &table, const DatabaseRecord &record);

    bool Begin();
    // Outside a transaction there is nothing left to commit, and Commit succeeds.
    bool Commit();
    bool Rollback();

    // Checks the structure of the whole file with the engine's quick check, which reads every
    // page once. False when the file is damaged (SQLITE_CORRUPT, with the engine's account of
    // the first faults found as the message) or could not be read.
    bool CheckStructure();

    // Copies the whole database into the file at path with the engine's online backup,
    // replacing a database there. When the copy fails, a file that it made is removed.
    bool BackupTo(const QString &path);

    int ErrorCode() const;
    QString ErrorMessage() const;

    // The files in which the engine keeps unfinished writes to the database file at path.
    static QStringList CompanionFiles(const QString &path);

private:
    bool connect(const QString &path, int flags);

    std::shared_ptr<SqliteConnection> myConnection;
};
