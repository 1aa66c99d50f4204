#pragma once

#include <utility>

#include <QByteArray>
#include <QList>
#include <QString>

#include "platform/object.h"

// A row to insert: column names with their values, in the order in which they were set.
// Setting a column that the record already has (SQL names ignore letter case) replaces
// its value in place.
class DatabaseRecord final : public Object
{
public:
    using Column = std::pair<QString, QByteArray>;

    void SetColumn(const QString &name, const QByteArray &value);
    const QList<Column> &Columns() const { return myColumns; }

private:
    QList<Column> myColumns;
};
