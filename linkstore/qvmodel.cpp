#include "linkstore/qvmodel.h"

#include "platform/exceptions.h"
#include "platform/prompts.h"
#include "views/qvview.h"

QVModel::QVModel(QVView *view)
    : myView(view)
{ }

QVModel::~QVModel() = default;

int QVModel::Count(const QString &) const
{
    return int(myData.size());
}

void QVModel::RunQuery(const QString &, const QString &) { }

void QVModel::MoveFirst(const QString &)
{
    myCurrentIndex = 0;
}

void QVModel::MovePrevious(const QString &)
{
    if (myCurrentIndex > 0)
        --myCurrentIndex;
}

void QVModel::MoveNext(const QString &)
{
    if (myCurrentIndex < myData.size() - 1)
        ++myCurrentIndex;
}

void QVModel::MoveLast(const QString &)
{
    myCurrentIndex = myData.size() - 1;
}

void QVModel::MoveTo(const QString &, const QString &keyValue)
{
    myCurrentIndex = indexOf(keyValue);
}

QString QVModel::GetKeyValue(const QString &) const
{
    return QString::number(myCurrentIndex);
}

bool QVModel::LastReadSucceeded(const QString &) const
{
    return true;
}

QByteArray QVModel::GetDataForKey(const QString &key) const
{
    const QVRecord &record = recordAt(myCurrentIndex);
    return record.Has(key) ? record.Value(key) : QByteArrayLiteral("-");
}

void QVModel::SetDataForKey(const QString &key, const QString &keyValue, const QByteArray &value)
{
    const qsizetype index = indexOf(keyValue);
    checkIndex(index);
    myData[index].Set(key, value);
    NotifySelectedDataChanged();
}

void QVModel::NewRecord(const QString &name)
{
    NewRecord(name, {});
}

void QVModel::NewRecord(const QString &, const QVRecord &values)
{
    QVRecord record = values;
    AddDefaultsToRecord(record);
    myData.append(record);
    NotifyChanged();
}

void QVModel::DeleteSelectedRecord(const QString &, const QString &keyValue)
{
    if (myData.isEmpty())
        return;
    const qsizetype index = indexOf(keyValue);
    checkIndex(index);
    myCurrentIndex = index;
    myData.removeAt(index);
    NotifyChanged();
}

void QVModel::CloneSelectedRecord(const QString &, const QString &)
{
    Prompts::Current().MsgBox(QStringLiteral("Clone for pure model not supported"));
}

void QVModel::SetDefaultsForRecord(const QVRecord &defaults)
{
    myNewRecordDefaults = defaults;
}

void QVModel::AddDefaultsToRecord(QVRecord &record) const
{
    for (const auto &[name, value] : myNewRecordDefaults.Fields())
        record.Set(name, value);
}

void QVModel::NotifyChanged()
{
    if (myView)
        myView->NotifyModelChanged(this);
}

void QVModel::NotifySelectedDataChanged()
{
    if (myView)
        myView->NotifyModelSelectedDataChanged(this);
}

const QVRecord &QVModel::recordAt(qsizetype index) const
{
    checkIndex(index);
    return myData.at(index);
}

void QVModel::checkIndex(qsizetype index) const
{
    if (index < 0 || index >= myData.size())
        throw OutOfBoundsException(QStringLiteral("There is no record at index %1").arg(index));
}

qsizetype QVModel::indexOf(const QString &keyValue)
{
    return keyValue.toLongLong();
}
