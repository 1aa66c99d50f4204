#pragma once

#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>

#include "platform/queryresult.h"
#include "platform/sqlitehandles.h"

// One connection to a database file and the outcome of its last operation. The Database
// that opened it shares it with the record sets that it selected, so a record set's
// update or delete leaves its error where the database's caller reads it, and a record
// set that outlives its database finds the connection closed instead of dangling.
//
// Every value is bound as a parameter: a null QByteArray as SQL NULL, any other as text
// of exactly its bytes (NUL and bytes that are not UTF-8 included). A call takes exactly
// one statement.
//
// A file that another connection has locked is waited for up to BusyTimeoutMs before a
// call fails with SQLITE_BUSY, so a short read or write elsewhere fails nothing here.
class SqliteConnection final
{
public:
    static constexpr int BusyTimeoutMs = 5000;

    // A closed connection.
    SqliteConnection() = default;
    // Opens the file with the engine's open flags; IsOpen and the error tell the outcome.
    SqliteConnection(const QString &path, int flags);
    SqliteConnection(const SqliteConnection &) = delete;
    SqliteConnection &operator=(const SqliteConnection &) = delete;

    bool IsOpen() const { return bool(myHandle); }
    sqlite3 *Handle() const { return myHandle.get(); }
    // Closes the file; the engine rolls back a transaction that is still open.
    void Close();

    int ErrorCode() const { return myErrorCode; }
    const QString &ErrorMessage() const { return myErrorMessage; }
    // Each records the outcome of an operation and answers whether it succeeded.
    bool Succeed();
    bool Fail(int code, const QString &message);
    bool FailFromEngine();
    bool FailIfClosed();

    bool Execute(const QString &sql, const QList<QByteArray> &values = {});
    std::optional<QueryResult> Query(const QString &sql, const QList<QByteArray> &values = {});
    // Rows that the last insert, update or delete changed.
    int Changes() const;

    static QString QuoteIdentifier(const QString &identifier);

private:
    StatementHandle prepare(const QString &sql, const QList<QByteArray> &values);
    bool holdsStatement(const char *text, const char *end);
    bool bind(sqlite3_stmt *statement, const QList<QByteArray> &values);
    QueryColumn describe(sqlite3_stmt *statement, int column) const;
    bool isRowid(const QueryColumn &column) const;

    SqliteHandle myHandle;
    int myErrorCode = 0;
    QString myErrorMessage;
};
