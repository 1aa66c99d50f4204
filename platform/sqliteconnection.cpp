#include "platform/sqliteconnection.h"

#include <QFile>
#include <QFileInfo>

namespace {

QByteArray readCell(sqlite3_stmt *statement, int column)
{
    if (sqlite3_column_type(statement, column) == SQLITE_NULL)
        return {};
    // The engine answers an empty value with a null pointer; "" keeps it apart from NULL.
    const auto *bytes = static_cast<const char *>(sqlite3_column_blob(statement, column));
    return QByteArray(bytes ? bytes : "", sqlite3_column_bytes(statement, column));
}

QString fromEngine(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

SqliteConnection::SqliteConnection(const QString &path, int flags)
{
    // An absolute path never reads as one of the engine's special names or URIs.
    const QByteArray name = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    if (name.contains('\0')) {
        Fail(SQLITE_CANTOPEN, QStringLiteral("the file name contains a NUL character"));
        return;
    }
    sqlite3 *raw = nullptr;
    const int result = sqlite3_open_v2(name.constData(), &raw, flags, nullptr);
    SqliteHandle handle(raw);
    if (result != SQLITE_OK) {
        Fail(result, fromEngine(raw ? sqlite3_errmsg(raw) : sqlite3_errstr(result)));
        return;
    }
    myHandle = std::move(handle);
    sqlite3_busy_timeout(Handle(), BusyTimeoutMs);
    // The engine reads the file only when first asked; asking now makes a file that is
    // not a database fail here rather than at the first query.
    if (!Execute(QStringLiteral("PRAGMA schema_version")))
        myHandle.reset();
}

void SqliteConnection::Close()
{
    myHandle.reset();
    Succeed();
}

bool SqliteConnection::Succeed()
{
    myErrorCode = 0;
    myErrorMessage.clear();
    return true;
}

bool SqliteConnection::Fail(int code, const QString &message)
{
    myErrorCode = code;
    myErrorMessage = message;
    return false;
}

bool SqliteConnection::FailFromEngine()
{
    return Fail(sqlite3_errcode(Handle()), fromEngine(sqlite3_errmsg(Handle())));
}

bool SqliteConnection::FailIfClosed()
{
    return IsOpen() || Fail(SQLITE_MISUSE, QStringLiteral("the database is not open"));
}

bool SqliteConnection::Execute(const QString &sql, const QList<QByteArray> &values)
{
    const StatementHandle statement = prepare(sql, values);
    if (!statement)
        return false;
    int result;
    while ((result = sqlite3_step(statement.get())) == SQLITE_ROW) { }
    return result == SQLITE_DONE ? Succeed() : FailFromEngine();
}

std::optional<QueryResult> SqliteConnection::Query(
    const QString &sql, const QList<QByteArray> &values)
{
    const StatementHandle statement = prepare(sql, values);
    if (!statement)
        return std::nullopt;
    QueryResult query;
    const int columns = sqlite3_column_count(statement.get());
    for (int column = 0; column < columns; ++column)
        query.columns.append(describe(statement.get(), column));
    int result;
    while ((result = sqlite3_step(statement.get())) == SQLITE_ROW) {
        QList<QByteArray> &row = query.rows.emplace_back();
        for (int column = 0; column < columns; ++column)
            row.append(readCell(statement.get(), column));
    }
    if (result != SQLITE_DONE) {
        FailFromEngine();
        return std::nullopt;
    }
    Succeed();
    return query;
}

int SqliteConnection::Changes() const
{
    return IsOpen() ? sqlite3_changes(Handle()) : 0;
}

QString SqliteConnection::QuoteIdentifier(const QString &identifier)
{
    QString quoted = identifier;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

StatementHandle SqliteConnection::prepare(const QString &sql, const QList<QByteArray> &values)
{
    if (!FailIfClosed())
        return {};
    const QByteArray text = sql.toUtf8();
    // The engine stops reading at a NUL, which would drop the rest of a statement silently.
    if (text.contains('\0')) {
        Fail(SQLITE_ERROR, QStringLiteral("the SQL text contains a NUL character"));
        return {};
    }
    sqlite3_stmt *raw = nullptr;
    const char *tail = nullptr;
    const int result
        = sqlite3_prepare_v2(Handle(), text.constData(), int(text.size()), &raw, &tail);
    StatementHandle statement(raw);
    if (result != SQLITE_OK) {
        FailFromEngine();
        return {};
    }
    if (!statement) {
        Fail(SQLITE_ERROR, QStringLiteral("the SQL text holds no statement"));
        return {};
    }
    if (holdsStatement(tail, text.constData() + text.size())) {
        Fail(SQLITE_ERROR, QStringLiteral("the SQL text holds more than one statement"));
        return {};
    }
    if (!bind(statement.get(), values))
        return {};
    return statement;
}

// Whether the text after the first statement holds more than blanks and comments.
bool SqliteConnection::holdsStatement(const char *text, const char *end)
{
    sqlite3_stmt *raw = nullptr;
    const int result = sqlite3_prepare_v2(Handle(), text, int(end - text), &raw, nullptr);
    const StatementHandle statement(raw);
    return result != SQLITE_OK || statement;
}

bool SqliteConnection::bind(sqlite3_stmt *statement, const QList<QByteArray> &values)
{
    const int parameters = sqlite3_bind_parameter_count(statement);
    if (parameters != values.size())
        return Fail(SQLITE_RANGE,
            QStringLiteral("the statement takes %1 values, not %2")
                .arg(parameters)
                .arg(values.size()));
    for (int index = 0; index < parameters; ++index) {
        const QByteArray &value = values.at(index);
        const int result = value.isNull()
            ? sqlite3_bind_null(statement, index + 1)
            : sqlite3_bind_text64(statement, index + 1, value.constData(),
                sqlite3_uint64(value.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        if (result != SQLITE_OK)
            return FailFromEngine();
    }
    return true;
}

QueryColumn SqliteConnection::describe(sqlite3_stmt *statement, int column) const
{
    QueryColumn description;
    description.name = fromEngine(sqlite3_column_name(statement, column));
    const char *table = sqlite3_column_table_name(statement, column);
    if (!table)
        return description; // an expression: nothing to write back to
    description.database = fromEngine(sqlite3_column_database_name(statement, column));
    description.table = fromEngine(table);
    description.origin = fromEngine(sqlite3_column_origin_name(statement, column));
    description.isRowid = isRowid(description);
    return description;
}

// A column read as "rowid" that is the table's rowid or its alias, the one column that
// names a row for certain: an INTEGER PRIMARY KEY.
bool SqliteConnection::isRowid(const QueryColumn &column) const
{
    if (column.name.compare(QLatin1String("rowid"), Qt::CaseInsensitive) != 0)
        return false;
    const char *type = nullptr;
    int primaryKey = 0;
    const int result = sqlite3_table_column_metadata(Handle(), column.database.toUtf8().constData(),
        column.table.toUtf8().constData(), column.origin.toUtf8().constData(), &type, nullptr,
        nullptr, &primaryKey, nullptr);
    return result == SQLITE_OK && primaryKey && type && qstricmp(type, "INTEGER") == 0;
}
