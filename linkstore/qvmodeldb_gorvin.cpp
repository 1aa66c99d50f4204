#include "linkstore/qvmodeldb_gorvin.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "foundation/qvtools.h"
#include "platform/prompts.h"

namespace {

const QString linkName = QStringLiteral("link");

struct SampleLink
{
    const char *title;
    const char *url;
};

// Each a series of JPEG pictures with one placeholder; the servers are placeholders too.
const SampleLink sampleLinks[] = {
    { "Sports car wallpapers", "http://www.example.com/wallpapers/roadster_%1d_1600.jpg" },
    { "Portraits by a photographer", "http://photos.example.org/portfolio/portrait-%2d.jpg" },
    { "Fashion models", "http://www.example.net/models/gallery/%3d.jpg" },
    { "Island impressions", "http://travel.example.com/island/images/beach%3d.jpg" },
    { "Impressions of Norway", "http://travel.example.org/norway/view%3dL.jpg" },
    { "Cathedral views", "http://www.example.com/landmarks/cathedral%3d.jpg" },
    { "Birds of Canada", "http://birds.example.net/photos/bird0%4d.jpg" },
    { "Jupiter from a space telescope", "http://space.example.org/telescope/jupiter/%1c/full.jpg" },
    { "Saturn from the same telescope", "http://space.example.org/telescope/saturn/%1c/large.jpg" },
    { "Saturn in colour", "http://space.example.org/telescope/saturn-colour/%1c/large.jpg" },
    { "Harbour paintings", "http://art.example.com/painter/works/p1%3d.jpg" },
};

} // namespace

QVModelDB_Gorvin::QVModelDB_Gorvin(QVView *view)
    : QVModelDB(view)
{ }

std::unique_ptr<QVModelDB_Gorvin> QVModelDB_Gorvin::Open(QVView *view)
{
    std::unique_ptr<QVModelDB_Gorvin> model(new QVModelDB_Gorvin(view));
    if (!model->OpenDatabase())
        return nullptr;
    model->RunQuery(linkName, QStringLiteral("select * from link"));
    return model;
}

QList<QVRecord> QVModelDB_Gorvin::SampleLinks()
{
    QList<QVRecord> links;
    for (const SampleLink &link : sampleLinks)
        links.append(
            { { QStringLiteral("title"), link.title }, { QStringLiteral("url"), link.url } });
    return links;
}

QString QVModelDB_Gorvin::DBName() const
{
    return QStringLiteral("Links.qvHR");
}

void QVModelDB_Gorvin::NewRecord(const QString &name)
{
    QVRecord values;
    if (name == linkName)
        values.Set(QStringLiteral("title"), QByteArrayLiteral("Unnamed"));
    NewRecord(name, values);
}

bool QVModelDB_Gorvin::FillDefaultContent()
{
    for (const QVRecord &link : SampleLinks()) {
        if (!NewRecordWithoutNotification(linkName, link))
            return false;
    }
    return true;
}

bool QVModelDB_Gorvin::CreateEmptyDatabase(const QString &path)
{
    const QString name = ApplicationName();
    if (!QFileInfo::exists(QFileInfo(path).absolutePath())) {
        Prompts::Current().MsgBox(name + QStringLiteral(" can't locate its ownfolder [E-1003]"));
        return true;
    }
    if (!db().Create(path)) {
        abandon(path);
        Prompts::Current().MsgBox(
            name + QStringLiteral(" failed to create the database file\n\n") + path);
        return true;
    }
    if (!fillNewDatabase()) {
        abandon(path);
        FailFatally(QStringLiteral("Faile to create a new link database. Must quit..."));
        return false;
    }
    if (!QFileInfo::exists(path)) {
        Prompts::Current().MsgBox(QStringLiteral("File system trouble [E-1005]"));
        return true;
    }
    Prompts::Current().MsgBox(name
        + QStringLiteral(" created a new default database.\n\nThis operation is performed only "
                         "once.\n\nThe default database file is named: '")
        + QFileInfo(path).fileName() + QLatin1Char('\''));
    return true;
}

// The table and its sample rows go in as one transaction, so a failure leaves nothing.
bool QVModelDB_Gorvin::fillNewDatabase()
{
    try {
        return db().Begin()
            && db().Execute(QStringLiteral(
                "create table link( title, url, comment, rowid INTEGER PRIMARY KEY)"))
            && FillDefaultContent() && db().Commit();
    } catch (const std::exception &) {
        return false;
    }
}

// Closing rolls back what the failed creation wrote; the file goes, so that the next
// start creates it again instead of opening a database without its table.
void QVModelDB_Gorvin::abandon(const QString &path)
{
    db().Close();
    QFile::remove(path);
}

void QVModelDB_Gorvin::BackupDBFile()
{
    const QFileInfo file(DatabasePath());
    const QString base = QVTools::LeftBut(file.fileName(), int(QStringLiteral(".qvNL").size()));
    const QString date = QDate::currentDate().toString(Qt::ISODate);
    for (int i = 0; i <= 100; ++i) {
        const QString name = i == 0 ? QStringLiteral("%1-%2.qvNM").arg(base, date)
                                    : QStringLiteral("%1-%2-%3.qvNM").arg(base).arg(i).arg(date);
        const QString candidate = file.dir().absoluteFilePath(name);
        if (QFileInfo::exists(candidate))
            continue;
        if (!db().BackupTo(candidate))
            Prompts::Current().MsgBox(QStringLiteral("The link database could not be copied to ")
                + candidate + QStringLiteral("\n\n") + db().ErrorMessage());
        return;
    }
}
