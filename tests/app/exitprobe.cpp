// The program's real life and end, with a main window that downloads the links given after
// the download folder as its default window: exitprobe [--workers=N] FOLDER LINK... It prints
// "starting" as its main begins, as the program's does, and "downloading" once the downloads
// have started, and then runs until something ends it.
#include <cstdio>

#include <QStringList>

#include "app/programrun.h"
#include "app/startup.h"
#include "foundation/qvapppreferences.h"
#include "foundation/qvglobals.h"
#include "mainwindow/downloadfolderpreference.h"
#include "mainwindow/gorvinwindow.h"
#include "platform/folderitem.h"
#include "platform/quitsignals.h"

namespace {

class DownloadingStartup final : public Startup
{
public:
    DownloadingStartup(int workers, QString folder, QStringList links)
        : myWorkers(workers)
        , myFolder(std::move(folder))
        , myLinks(std::move(links))
    { }

protected:
    void OpenDefaultWindow() override
    {
        DownloadFolderPreference::Write(FolderItem(myFolder));
        if (myWorkers > 0)
            QVGlobals::GetPreferences()->SetNumberOfWorkers(myWorkers);
        (new GorvinWindow)->StartGorvinForURLs(myLinks);
        std::puts("downloading");
        std::fflush(stdout);
    }

private:
    const int myWorkers;
    const QString myFolder;
    const QStringList myLinks;
};

} // namespace

int main(int argc, char **argv)
{
    QuitSignals::Catch();
    std::puts("starting");
    std::fflush(stdout);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const QString workersOption = QStringLiteral("--workers=");
    int workers = 0;
    if (!arguments.isEmpty() && arguments.first().startsWith(workersOption))
        workers = arguments.takeFirst().mid(workersOption.size()).toInt();
    if (arguments.size() < 2) {
        std::fputs("usage: exitprobe [--workers=N] FOLDER LINK...\n", stderr);
        return 2;
    }
    return RunProgram(argc, argv, [&] {
        return std::make_unique<DownloadingStartup>(workers, arguments.first(), arguments.mid(1));
    });
}
