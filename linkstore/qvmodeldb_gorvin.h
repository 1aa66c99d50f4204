#pragma once

#include <memory>

#include "linkstore/qvmodeldb.h"

// The model of the link database: the file "Links.qvHR" in the link store's database
// folder, with its one table `link` (title, url, comment, rowid), every text enciphered.
// The list reaches it under the name "link" and the data keys "link.title", "link.url"
// and "link.comment".
class QVModelDB_Gorvin final : public QVModelDB
{
public:
    // Opens the link database, creating it with its table and sample links on the first
    // start, and selects all links under the name "link", standing on the first. Null
    // after a fatal failure (a write-protected folder or file, a database that another
    // program is using, that cannot be created, opened or read, or that is damaged, one whose
    // links were stored under another password, the cipher plug-in missing): the user has
    // been told and the program is quitting with a failure code, so the caller builds nothing
    // more and nothing is written.
    static std::unique_ptr<QVModelDB_Gorvin> Open(QVView *view);

    // The title and link pattern ("title", "url") of each sample link, in table order.
    static QList<QVRecord> SampleLinks();

    QString DBName() const override;
    using QVModelDB::NewRecord;
    // For "link" a row titled "Unnamed"; for other names only the defaults.
    void NewRecord(const QString &name) override;
    // Inserts the sample links; false when an insert failed.
    bool FillDefaultContent();
    // Copies the database with the engine's backup beside it, as the first free name of
    // Links-<date>.qvNM, Links-1-<date>.qvNM ... Links-100-<date>.qvNM; tells a failure.
    void BackupDBFile() override;

protected:
    // Builds the file under another name and renames it into place once its table and
    // sample links are committed.
    bool CreateEmptyDatabase(const QString &path) override;
    // Whether the table "link" is there.
    bool IsCreated(const QStringList &tables) const override;
    // Selects all links under the name "link", and makes sure that they were stored under the
    // password in use.
    bool CheckContent() override;

private:
    explicit QVModelDB_Gorvin(QVView *view);

    bool fillNewDatabase();
};
