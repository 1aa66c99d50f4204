#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include "linkstore/qvrecord.h"

class QVView;

// The record model that a list reads and changes records through, without knowing where
// they are kept; this class keeps them in memory, and QVModelDB serves them from a
// database.
//
// Conventions of every model:
// - name: the collection of records (a stored query for the database models; "link").
//   The in-memory model keeps one collection and ignores it.
// - data key: table name, ".", field name ("link.title"). The in-memory model uses the
//   whole key as its field name.
// - key value: the text that identifies a record: here its index ("0" for the first), in
//   the database models its rowid.
// - every collection has a cursor, the current record, which only the Move operations move.
// - values are bytes, the UTF-8 text of what the user typed, passed on exactly.
//
// The model tells its view after every change; see each operation. Operations of this
// class throw OutOfBoundsException where they address a record that is not there.
class QVModel
{
public:
    // The view is a back reference that owns nothing; nil is allowed.
    explicit QVModel(QVView *view = nullptr);
    virtual ~QVModel();
    Q_DISABLE_COPY_MOVE(QVModel)

    virtual int Count(const QString &name) const;
    // Runs the query and keeps its result under the name; nothing for in-memory records.
    virtual void RunQuery(const QString &name, const QString &sql);
    // The first record becomes current (index 0 even before a record exists).
    virtual void MoveFirst(const QString &name);
    // These stop at the first and the last record.
    virtual void MovePrevious(const QString &name);
    virtual void MoveNext(const QString &name);
    // The last record becomes current (-1 without records).
    virtual void MoveLast(const QString &name);
    // The record with that key value becomes current (not range-checked here).
    virtual void MoveTo(const QString &name, const QString &keyValue);
    // The key value of the current record ("-1" while none is current).
    virtual QString GetKeyValue(const QString &name) const;
    // Whether the collection's records were read at the last run of its query, so that its
    // values are the stored ones; records in memory always are. When not, the model has told
    // the failure, and a view keeps showing what it showed.
    virtual bool LastReadSucceeded(const QString &name) const;

    // The current record's value under the key; "-" when the record lacks it.
    virtual QByteArray GetDataForKey(const QString &key) const;
    // Writes the value into the record with that key value (not the current one, and the
    // cursor stays), then NotifyModelSelectedDataChanged.
    virtual void SetDataForKey(
        const QString &key, const QString &keyValue, const QByteArray &value);

    // Appends a record with the defaults (the cursor stays), then NotifyModelChanged.
    virtual void NewRecord(const QString &name);
    // Appends a record with the values and the defaults, a default replacing a value
    // under the same name, then NotifyModelChanged.
    virtual void NewRecord(const QString &name, const QVRecord &values);
    // Deletes the record with that key value, then NotifyModelChanged; the cursor keeps
    // its number, so it stands on the record that followed. Without records nothing
    // happens.
    virtual void DeleteSelectedRecord(const QString &name, const QString &keyValue);
    // Adds a copy of the record with that key value. In memory: a message, nothing else.
    virtual void CloneSelectedRecord(const QString &name, const QString &keyValue);

    // The values that every new record gets; empty unless set here.
    void SetDefaultsForRecord(const QVRecord &defaults);
    void AddDefaultsToRecord(QVRecord &record) const;

protected:
    void NotifyChanged();
    void NotifySelectedDataChanged();

private:
    const QVRecord &recordAt(qsizetype index) const;
    void checkIndex(qsizetype index) const;
    static qsizetype indexOf(const QString &keyValue);

    QVView *myView;
    QList<QVRecord> myData;
    qsizetype myCurrentIndex = -1;
    QVRecord myNewRecordDefaults;
};
