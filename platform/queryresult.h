#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// One column of a select: its name in the result and, when it comes straight from a
// table, where it comes from, so that a record set can write it back.
struct QueryColumn
{
    QString name;
    QString database;
    QString table;
    QString origin;
    // The table's rowid (or the column that aliases it), read under the name "rowid".
    bool isRowid = false;
};

// The rows of a select, read whole. A null QByteArray is SQL NULL; numbers are their text.
struct QueryResult
{
    QList<QueryColumn> columns;
    QList<QList<QByteArray>> rows;
};
