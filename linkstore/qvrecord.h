#pragma once

#include <initializer_list>
#include <utility>

#include <QByteArray>
#include <QList>
#include <QString>

// The fields of one record by name, in the order in which they were first set; a model's
// records and the values and defaults of a new record. Values are bytes (UTF-8 text as
// the user typed it); a null QByteArray is a field without a value (SQL NULL).
class QVRecord final
{
public:
    using Field = std::pair<QString, QByteArray>;

    QVRecord() = default;
    QVRecord(std::initializer_list<Field> fields);

    // Setting a name that the record has replaces its value in place.
    void Set(const QString &name, const QByteArray &value);
    bool Has(const QString &name) const;
    // Null when the record has no such field.
    QByteArray Value(const QString &name) const;
    const QList<Field> &Fields() const { return myFields; }

private:
    qsizetype indexOf(const QString &name) const;

    QList<Field> myFields;
};
