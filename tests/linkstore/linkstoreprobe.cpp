// Opens the link store as the Link Manager's list does, and tells on standard output
// whether the window would go on being built. The first argument, when given, is the
// folder to load the cipher plug-in from instead of the program's own.
//
// With LINKSTOREPROBE_KILL_AT_INSERT=n in its environment the probe kills itself, as a
// crash or a power cut would, at the n-th row that any of its connections inserts.
#include <csignal>
#include <cstdio>

#include <QCoreApplication>
#include <QDebug>
#include <QStringList>

#include <sqlite3.h>

#include "linkstore/encrypttolva.h"
#include "linkstore/qvmodeldb_gorvin.h"
#include "platform/exceptions.h"

namespace {

int theInsertsLeft = 0;

void countInsert(void *, int operation, const char *, const char *, sqlite3_int64)
{
    if (operation == SQLITE_INSERT && --theInsertsLeft == 0)
        std::raise(SIGKILL);
}

int watchInserts(sqlite3 *connection, const char **, const sqlite3_api_routines *)
{
    sqlite3_update_hook(connection, countInsert, nullptr);
    return SQLITE_OK;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    theInsertsLeft = qEnvironmentVariableIntValue("LINKSTOREPROBE_KILL_AT_INSERT");
    if (theInsertsLeft > 0)
        sqlite3_auto_extension(reinterpret_cast<void (*)()>(watchInserts));
    // As at start-up: a plug-in that does not load is left for the link store to report.
    try {
        if (arguments.size() > 1)
            EncryptTolva::loadPlugin(arguments.at(1));
        else
            EncryptTolva::loadPlugin();
    } catch (const PluginException &exception) {
        qWarning().noquote() << exception.Message();
    }
    const std::unique_ptr<QVModelDB_Gorvin> model = QVModelDB_Gorvin::Open(nullptr);
    // The link store has asked to quit; the loop ends with that code.
    if (!model)
        return QCoreApplication::exec();
    std::printf("window built with %d links\n", model->Count(QStringLiteral("link")));
    return 0;
}
