#pragma once

#include <memory>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include "platform/object.h"
#include "platform/queryresult.h"

class SqliteConnection;

// The rows of a select, held in memory, with a cursor. A new record set stands on its
// first row; the cursor runs from before the first row (AtBeginning) to past the last
// (AtEnd), and in an empty set both hold. Fields count from 1.
//
// A record set can change its rows when its select reads a table's rowid under the name
// "rowid": "select rowid, * from t", or "select * from t" when t declares a column
// "rowid INTEGER PRIMARY KEY". Update and DeleteRecord then write that table's row with
// this rowid; only fields that come straight from that table can be set. The writes go
// through the database's connection and, outside a transaction, are in the file when
// they return; they answer success and leave their outcome in the database's error.
class RecordSet final : public Object
{
public:
    RecordSet(std::shared_ptr<SqliteConnection> connection, QueryResult result);

    // Drops the rows; the set is empty from then on.
    void Close();

    // A move ends an edit that was not updated, dropping its values.
    void MoveFirst();
    void MoveNext();
    void MovePrevious();
    void MoveLast();
    bool AtBeginning() const;
    bool AtEnd() const;

    qsizetype RecordCount() const { return myRows.size(); }
    qsizetype FieldCount() const { return myColumns.size(); }
    // "" outside 1 to FieldCount.
    QString FieldName(qsizetype position) const;
    // The current record's value (during an edit, as set); null without a current record
    // or such a field, and for SQL NULL. The first field of that name, in any letter case.
    QByteArray Field(const QString &name) const;
    QByteArray Field(qsizetype position) const;

    // Starts changing the current record; SetField gathers values, Update writes them.
    bool Edit();
    bool SetField(const QString &name, const QByteArray &value);
    bool SetField(qsizetype position, const QByteArray &value);
    bool Update();
    // Deletes the current record; the cursor then stands on the record that followed it.
    bool DeleteRecord();

    int ErrorCode() const;
    QString ErrorMessage() const;

private:
    qsizetype positionOf(const QString &name) const;
    bool hasRecord() const;
    bool checkWritable();
    void moveTo(qsizetype index);
    // The written table and the condition that picks the current row from it.
    QString target() const;
    QString rowCondition() const;
    bool writeChanges();
    bool writeRow(const QString &sql, QList<QByteArray> values);

    std::shared_ptr<SqliteConnection> myConnection;
    QList<QueryColumn> myColumns;
    QList<QList<QByteArray>> myRows;
    qsizetype myRowidColumn = -1;
    qsizetype myCursor = 0;
    bool myEditing = false;
    QMap<qsizetype, QByteArray> myChanges;
};
