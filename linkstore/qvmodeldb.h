#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QHash>
#include <QStringList>

#include "linkstore/qvmodel.h"
#include "platform/database.h"
#include "platform/regularfile.h"

class ProfileLock;
class QVCrypt;
class RecordSet;

// The record model over an SQLite database file. It keeps named queries with the record
// set of their last run, reads and writes single fields of a record set's current row,
// and inserts, clones and deletes rows. Every column but the rowid and those whose names
// begin with "ref" is stored packed: its UTF-8 bytes enciphered by the field cipher.
//
// Names: a name picks a stored query (text before a first "." is used, so a data key also
// serves); a data key is query name, ".", column; a key value is a row's rowid as text.
// Record sets must read the rowid under the name "rowid" to be written.
//
// A subclass names the file (DBName) and creates it (CreateEmptyDatabase), and is made
// through a factory that calls OpenDatabase. Every write goes to the file at once.
//
// One program at a time uses a database file (see ProfileLock); every part of that program
// shares it. Before each write the model makes sure that the file is as it last read or wrote
// it: a file that another program changed or replaced meanwhile is told, read anew, and not
// written into, so that no write rests on records that are no longer there.
class QVModelDB : public QVModel
{
public:
    ~QVModelDB() override;

    // 0 without a record set.
    int Count(const QString &name) const override;
    void RunQuery(const QString &name, const QString &sql) override;
    // Runs the stored query again; the new record set stands on its first row.
    void MoveFirst(const QString &name) override;
    void MovePrevious(const QString &name) override;
    void MoveNext(const QString &name) override;
    void MoveLast(const QString &name) override;
    // Runs the stored query again and steps to the row with that rowid, or past the last
    // row when there is none.
    void MoveTo(const QString &name, const QString &keyValue) override;
    // "(NULL)" without a record set.
    QString GetKeyValue(const QString &name) const override;
    // Whether the name's query read the stored records at its last run; not after a read
    // that failed (the file locked by another program, for one), which has been told.
    bool LastReadSucceeded(const QString &name) const override;

    // The column's value at the current row, unpacked; "(NULL)" without a record set, and
    // null for SQL NULL or past the last row.
    QByteArray GetDataForKey(const QString &key) const override;
    // Makes the row with that key value current and writes the value when its text differs
    // from the stored one (see DecodeText: bytes that are not UTF-8 and the UTF-8 of the same
    // characters are one text); then NotifyModelSelectedDataChanged. Nothing is written or
    // sent when the text is equal. A write that fails, or a row that could not be read, is
    // told; nothing is written, and the model answers the stored value, or nothing when it
    // could not read it (LastReadSucceeded), so the view shows what it showed before.
    //
    // Every write here and below first makes sure that the file is as this model last read or
    // wrote it. One that another program changed, or a row that is no longer there, is told:
    // nothing is written, the file is read anew and the view gets NotifyModelChanged.
    void SetDataForKey(
        const QString &key, const QString &keyValue, const QByteArray &value) override;

    // Inserts a row with the values (and the defaults), runs the stored query again and
    // sends NotifyModelChanged. A failed insert is told and sends nothing.
    void NewRecord(const QString &name, const QVRecord &values) override;
    void NewRecord(const QString &name) override;
    // Delete and clone act on the row with that key value. A clone copies every column but
    // the rowid; the copy gets a new rowid.
    void DeleteSelectedRecord(const QString &name, const QString &keyValue) override;
    void CloneSelectedRecord(const QString &name, const QString &keyValue) override;

    // A dated copy of the database file beside it; here only an internal-error message.
    virtual void BackupDBFile();
    // The database file's name, in the link store's database folder.
    virtual QString DBName() const;

    QByteArray Pack(const QByteArray &text) const;
    QByteArray Unpack(const QByteArray &stored) const;
    // False for "rowid" and for columns whose names begin with "ref"; a data key may be
    // given for its column.
    static bool IsPackedFieldName(const QString &name);

protected:
    explicit QVModelDB(QVView *view);

    // Keys the cipher, connects and checks what the file holds (CheckContent). On a fatal
    // failure the user has been told, the program is quitting, and this answers false.
    bool OpenDatabase();
    // Called when the database file does not exist: makes it, with its tables and first
    // content. Answers false after a fatal failure; otherwise the connection that follows
    // tells whether the database can be used.
    virtual bool CreateEmptyDatabase(const QString &path);
    // Whether a database with these tables is one that CreateEmptyDatabase finished. One
    // that is not, and is not damaged, is kept beside under another name and made anew.
    virtual bool IsCreated(const QStringList &tables) const;
    // Checks what a file just opened holds, before anything is shown or written; false after
    // a fatal failure. Nothing to check here.
    virtual bool CheckContent();
    // RunQuery for the first read of a database just opened: a query that fails there is a
    // fatal failure (a damaged file, for one), told with the file and the engine's reason
    // before anything is shown or written, and this answers false.
    bool RunFirstQuery(const QString &name, const QString &sql);
    // Inserts a row without running the query again and without telling the view.
    bool NewRecordWithoutNotification(const QString &name, const QVRecord &values);
    // Whether the packed values of the record set read back as texts, as they do under the
    // key they were stored with, whatever their encoding and characters. Under another key
    // the whole blocks of the values decipher to random bytes, each byte value as likely as
    // any other; texts of every encoding repeat some byte values far more often. Only values
    // with enough distinct blocks (41 or more) to tell the two apart beyond doubt can fail;
    // fewer read. The record set stands on its first row.
    bool ReadsUnderItsKey(const QString &name);

    Database &db() { return myDb; }
    const QString &DatabasePath() const { return myDBFile; }

    // Tells the message and ends the program with a failure code.
    static void FailFatally(const QString &message);
    // The name of the program's file, which begins the link store's messages.
    static QString ApplicationName();

private:
    struct QueryEntry
    {
        QString query;
        std::shared_ptr<RecordSet> recordSet;
    };

    enum class Row { Found, Gone, Unread };

    bool keyCipher();
    bool connectToDB();
    bool lockFile(const QString &path);
    // The names of the file's tables, once its structure is found sound; none after a fatal
    // failure.
    std::optional<QStringList> openFile(const QString &path);
    void failUnreadable(const QString &path);
    bool keepUnfinished(const QString &path);
    // Drops the connection with the engine's copy of the file and opens it again as at start.
    bool reopen();
    // Stores the query under the name and runs it; false when the engine gave no rows.
    bool select(const QString &name, const QString &sql);
    void requery(const QString &name);
    RecordSet *recordSet(const QString &name) const;
    // Reads the name's rows anew, telling nothing (the write that asks tells what failed), and
    // makes the row with that key value current.
    Row findRow(const QString &name, const QString &keyValue);
    // findRow for a write, once the file is found as this model last read or wrote it. False
    // when the write must not be made: a change of the file or a row gone has been told with
    // the outcome, rows that could not be read with tellUnread.
    bool findRowToWrite(const QString &name, const QString &keyValue, const QString &outcome,
        const std::function<void()> &tellUnread);
    static void stepTo(RecordSet &rows, const QString &keyValue);
    // Whether the file is as this model last read or wrote it; when not, that is told with
    // the outcome and the file is read anew.
    bool unchangedElsewhere(const QString &outcome);
    void changedElsewhere(const QString &outcome);
    void wrote();
    void tellNotStored();
    QVRecord unpackedRow(const RecordSet &rows) const;

    QHash<QString, QueryEntry> myRSDict;
    Database myDb;
    std::unique_ptr<QVCrypt> myCrypt;
    QString myDBFile;
    std::shared_ptr<const ProfileLock> myLock;
    // The file as this model last opened or wrote it.
    RegularFile::Stamp myStamp;
};
