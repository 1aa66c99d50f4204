#include "platform/recordset.h"

#include <algorithm>

#include <QStringList>

#include "platform/sqliteconnection.h"

RecordSet::RecordSet(std::shared_ptr<SqliteConnection> connection, QueryResult result)
    : myConnection(std::move(connection))
    , myColumns(std::move(result.columns))
    , myRows(std::move(result.rows))
{
    const auto rowid = std::find_if(myColumns.cbegin(), myColumns.cend(),
        [](const QueryColumn &column) { return column.isRowid; });
    if (rowid != myColumns.cend())
        myRowidColumn = rowid - myColumns.cbegin();
}

void RecordSet::Close()
{
    myColumns.clear();
    myRows.clear();
    myRowidColumn = -1;
    moveTo(0);
}

void RecordSet::MoveFirst()
{
    moveTo(0);
}

void RecordSet::MoveNext()
{
    moveTo(std::min(myCursor + 1, myRows.size()));
}

void RecordSet::MovePrevious()
{
    moveTo(std::max(myCursor - 1, qsizetype(-1)));
}

void RecordSet::MoveLast()
{
    moveTo(myRows.size() - 1);
}

bool RecordSet::AtBeginning() const
{
    return myCursor < 0 || myRows.isEmpty();
}

bool RecordSet::AtEnd() const
{
    return myCursor >= myRows.size() || myRows.isEmpty();
}

QString RecordSet::FieldName(qsizetype position) const
{
    return position >= 1 && position <= FieldCount() ? myColumns.at(position - 1).name : QString();
}

QByteArray RecordSet::Field(const QString &name) const
{
    return Field(positionOf(name));
}

QByteArray RecordSet::Field(qsizetype position) const
{
    if (!hasRecord() || position < 1 || position > FieldCount())
        return {};
    const auto change = myChanges.constFind(position - 1);
    return change != myChanges.cend() ? *change : myRows.at(myCursor).at(position - 1);
}

bool RecordSet::Edit()
{
    if (!checkWritable())
        return false;
    myEditing = true;
    myChanges.clear();
    return myConnection->Succeed();
}

bool RecordSet::SetField(const QString &name, const QByteArray &value)
{
    const qsizetype position = positionOf(name);
    if (position == 0)
        return myConnection->Fail(SQLITE_ERROR, QStringLiteral("no such field: ") + name);
    return SetField(position, value);
}

bool RecordSet::SetField(qsizetype position, const QByteArray &value)
{
    if (!myEditing)
        return myConnection->Fail(SQLITE_MISUSE, QStringLiteral("the record is not being edited"));
    if (position < 1 || position > FieldCount())
        return myConnection->Fail(
            SQLITE_RANGE, QStringLiteral("no field at position ") + QString::number(position));
    const QueryColumn &column = myColumns.at(position - 1);
    const QueryColumn &rowid = myColumns.at(myRowidColumn);
    if (column.origin.isEmpty() || column.table != rowid.table || column.database != rowid.database)
        return myConnection->Fail(SQLITE_MISUSE,
            QStringLiteral("field %1 is not a column of table %2").arg(column.name, rowid.table));
    myChanges.insert(position - 1, value);
    return myConnection->Succeed();
}

bool RecordSet::Update()
{
    if (!myEditing)
        return myConnection->Fail(SQLITE_MISUSE, QStringLiteral("the record is not being edited"));
    if (!myChanges.isEmpty() && !writeChanges())
        return false;
    for (auto change = myChanges.cbegin(); change != myChanges.cend(); ++change)
        myRows[myCursor][change.key()] = change.value();
    moveTo(myCursor);
    return myConnection->Succeed();
}

bool RecordSet::DeleteRecord()
{
    if (!checkWritable()
        || !writeRow(
            QStringLiteral("DELETE FROM ") + target() + QStringLiteral(" WHERE ") + rowCondition(),
            {}))
        return false;
    myRows.removeAt(myCursor);
    moveTo(myCursor);
    return true;
}

int RecordSet::ErrorCode() const
{
    return myConnection->ErrorCode();
}

QString RecordSet::ErrorMessage() const
{
    return myConnection->ErrorMessage();
}

qsizetype RecordSet::positionOf(const QString &name) const
{
    for (qsizetype index = 0; index < myColumns.size(); ++index) {
        if (myColumns.at(index).name.compare(name, Qt::CaseInsensitive) == 0)
            return index + 1;
    }
    return 0;
}

bool RecordSet::hasRecord() const
{
    return myCursor >= 0 && myCursor < myRows.size();
}

bool RecordSet::checkWritable()
{
    if (!hasRecord())
        return myConnection->Fail(SQLITE_MISUSE, QStringLiteral("no current record"));
    if (myRowidColumn < 0)
        return myConnection->Fail(
            SQLITE_MISUSE, QStringLiteral("the record set reads no rowid of a table"));
    return true;
}

void RecordSet::moveTo(qsizetype index)
{
    myCursor = index;
    myEditing = false;
    myChanges.clear();
}

QString RecordSet::target() const
{
    const QueryColumn &rowid = myColumns.at(myRowidColumn);
    return SqliteConnection::QuoteIdentifier(rowid.database) + QLatin1Char('.')
        + SqliteConnection::QuoteIdentifier(rowid.table);
}

QString RecordSet::rowCondition() const
{
    return SqliteConnection::QuoteIdentifier(myColumns.at(myRowidColumn).origin)
        + QStringLiteral(" = ?");
}

bool RecordSet::writeChanges()
{
    QStringList assignments;
    QList<QByteArray> values;
    for (auto change = myChanges.cbegin(); change != myChanges.cend(); ++change) {
        assignments.append(SqliteConnection::QuoteIdentifier(myColumns.at(change.key()).origin)
            + QStringLiteral(" = ?"));
        values.append(change.value());
    }
    return writeRow(QStringLiteral("UPDATE ") + target() + QStringLiteral(" SET ")
            + assignments.join(QStringLiteral(", ")) + QStringLiteral(" WHERE ") + rowCondition(),
        values);
}

// Runs an update or delete of the current row, which must still be in the table.
bool RecordSet::writeRow(const QString &sql, QList<QByteArray> values)
{
    values.append(myRows.at(myCursor).at(myRowidColumn));
    if (!myConnection->Execute(sql, values))
        return false;
    if (myConnection->Changes() == 0)
        return myConnection->Fail(
            SQLITE_NOTFOUND, QStringLiteral("the record is no longer in the table"));
    return true;
}
