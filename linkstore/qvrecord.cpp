#include "linkstore/qvrecord.h"

QVRecord::QVRecord(std::initializer_list<Field> fields)
{
    for (const auto &[name, value] : fields)
        Set(name, value);
}

void QVRecord::Set(const QString &name, const QByteArray &value)
{
    const qsizetype index = indexOf(name);
    if (index < 0)
        myFields.append({ name, value });
    else
        myFields[index].second = value;
}

bool QVRecord::Has(const QString &name) const
{
    return indexOf(name) >= 0;
}

QByteArray QVRecord::Value(const QString &name) const
{
    const qsizetype index = indexOf(name);
    return index < 0 ? QByteArray() : myFields.at(index).second;
}

qsizetype QVRecord::indexOf(const QString &name) const
{
    for (qsizetype index = 0; index < myFields.size(); ++index) {
        if (myFields.at(index).first == name)
            return index;
    }
    return -1;
}
