// The program's real life and end, with a main window that downloads the links given after
// the download folder as its default window: exitprobe FOLDER LINK... It prints "downloading"
// once the downloads have started, and then runs until something ends it.
#include <cstdio>

#include <QStringList>

#include "app/programrun.h"
#include "app/startup.h"
#include "mainwindow/downloadfolderpreference.h"
#include "mainwindow/gorvinwindow.h"
#include "platform/folderitem.h"

namespace {

class DownloadingStartup final : public Startup
{
public:
    DownloadingStartup(QString folder, QStringList links)
        : myFolder(std::move(folder))
        , myLinks(std::move(links))
    { }

protected:
    void OpenDefaultWindow() override
    {
        DownloadFolderPreference::Write(FolderItem(myFolder));
        (new GorvinWindow)->StartGorvinForURLs(myLinks);
        std::puts("downloading");
        std::fflush(stdout);
    }

private:
    const QString myFolder;
    const QStringList myLinks;
};

} // namespace

int main(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (arguments.size() < 2) {
        std::fputs("usage: exitprobe FOLDER LINK...\n", stderr);
        return 2;
    }
    return RunProgram(argc, argv, [&arguments] {
        return std::make_unique<DownloadingStartup>(arguments.first(), arguments.mid(1));
    });
}
