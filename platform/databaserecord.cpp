#include "platform/databaserecord.h"

void DatabaseRecord::SetColumn(const QString &name, const QByteArray &value)
{
    for (Column &column : myColumns) {
        if (column.first.compare(name, Qt::CaseInsensitive) == 0) {
            column.second = value;
            return;
        }
    }
    myColumns.append({ name, value });
}
