// Opens the link store as the Link Manager's list does, and tells on standard output
// whether the window would go on being built. The first argument, when given, is the
// folder to load the cipher plug-in from instead of the program's own.
#include <cstdio>

#include <QCoreApplication>
#include <QDebug>
#include <QStringList>

#include "linkstore/encrypttolva.h"
#include "linkstore/qvmodeldb_gorvin.h"
#include "platform/exceptions.h"

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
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
