/*
 * Supplies the link table to the general record model: how a new database is made, how an existing
 * one is recognised and checked, and which values a fresh row starts with. Open builds the model
 * and lets OpenDatabase drive the overrides. For a missing file, CreateEmptyDatabase has the table
 * created and the sample links inserted as one unit. CheckContent then runs the query stored under
 * "link" and tests its rows against the current key, so nothing is shown before both succeed.
 */
#include "linkstore/qvmodeldb_gorvin.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

#include "foundation/qvtools.h"
#include "platform/prompts.h"

namespace {

// Names the stored query and must also match the table name spelled out in the SQL texts below.
const QString linkName = QStringLiteral("link");

// The percent placeholder goes into the database as it stands; nothing here expands it.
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

// Opening is a second step after construction because it relies on virtual methods, which during
// the base constructor would still resolve to the base versions. Null means that the failure has
// already been told.
std::unique_ptr<QVModelDB_Gorvin> QVModelDB_Gorvin::Open(QVView *view)
{
    std::unique_ptr<QVModelDB_Gorvin> model(new QVModelDB_Gorvin(view));
    if (!model->OpenDatabase())
        return nullptr;
    return model;
}

// The order matters: ReadsUnderItsKey examines the record set that RunFirstQuery has just stored
// under the same name.
bool QVModelDB_Gorvin::CheckContent()
{
    // The rowid by name, so that a row has its key however the table was declared. A table
    // that cannot be read ends the program here, rather than show an empty list that invites
    // new links into a damaged file.
    if (!RunFirstQuery(linkName, QStringLiteral("select rowid, * from link")))
        return false;
    // An edit under another password would store its text enciphered differently from
    // the rest, and neither password could read the whole again.
    if (ReadsUnderItsKey(linkName))
        return true;
    FailFatally(QStringLiteral("The link database does not match the password.\n\n")
        + DatabasePath()
        + QStringLiteral("\n\nIts links were stored under another password than the one "
                         "in use, which the setting HARROWIN_LINKSTORE_PASSWORD gives (the "
                         "built-in password when it is not set). Nothing has been changed "
                         "in the file. Please start the application again with the "
                         "password under which the links were stored.\n\nThe application "
                         "will quit now."));
    return false;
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

// A new link gets only a title; url and comment are left to the table's defaults, here NULL. For
// any other name the record stays empty.
void QVModelDB_Gorvin::NewRecord(const QString &name)
{
    QVRecord values;
    if (name == linkName)
        values.Set(QStringLiteral("title"), QByteArrayLiteral("Unnamed"));
    NewRecord(name, values);
}

// Stops at the first insert that fails; the false answer travels through fillNewDatabase and makes
// the whole creation fail.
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
    // Starts true so that a failure before the lambda runs counts as a file problem, not as a
    // failed fill. Only a failed fill is fatal below.
    bool filled = true;
    // Made whole or not at all: an interrupted start leaves no half-made file under its name.
    const bool made
        = db().CreateWhole(path, [this, &filled] { return filled = fillNewDatabase(); });
    if (!filled) {
        FailFatally(QStringLiteral("Faile to create a new link database. Must quit..."));
        return false;
    }
    if (!made) {
        // Another copy of the program may have made it first; the connection opens that one.
        if (!QFileInfo::exists(path))
            Prompts::Current().MsgBox(name
                + QStringLiteral(" failed to create the database file\n\n") + path
                + QStringLiteral("\n\n") + db().ErrorMessage());
        return true;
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

// Rows are not asked for: a user may have deleted every link, and an empty table is still a
// finished database.
bool QVModelDB_Gorvin::IsCreated(const QStringList &tables) const
{
    return tables.contains(linkName, Qt::CaseInsensitive);
}

bool QVModelDB_Gorvin::fillNewDatabase()
{
    // An exception is turned into false so that the caller's lambda can record it in its flag; one
    // that escaped would skip that assignment.
    try {
        // Columns without a type make SQLite keep the enciphered bytes unconverted. INTEGER
        // PRIMARY KEY makes rowid a declared column, so key values survive a VACUUM.
        return db().Execute(QStringLiteral(
                   "create table link( title, url, comment, rowid INTEGER PRIMARY KEY)"))
            && FillDefaultContent();
    } catch (const std::exception &) {
        return false;
    }
}

void QVModelDB_Gorvin::BackupDBFile()
{
    const QFileInfo file(DatabasePath());
    const QString base = QVTools::LeftBut(file.fileName(), int(QStringLiteral(".qvNL").size()));
    const QString date = QDate::currentDate().toString(Qt::ISODate);
    // The first free name wins, so no earlier copy is overwritten. With base "Links", the first
    // try is Links-DATE.qvNM, the second Links-1-DATE.qvNM, up to number 100.
    for (int i = 0; i <= 100; ++i) {
        const QString name = i == 0 ? QStringLiteral("%1-%2.qvNM").arg(base, date)
                                    : QStringLiteral("%1-%2-%3.qvNM").arg(base).arg(i).arg(date);
        const QString candidate = file.dir().absoluteFilePath(name);
        if (QFileInfo::exists(candidate))
            continue;
        // A failed copy is told and ends the search; further names are tried only when a file
        // already exists.
        if (!db().BackupTo(candidate))
            Prompts::Current().MsgBox(QStringLiteral("The link database could not be copied to ")
                + candidate + QStringLiteral("\n\n") + db().ErrorMessage());
        return;
    }
}
