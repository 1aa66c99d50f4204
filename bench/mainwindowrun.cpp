#include "bench/mainwindowrun.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "download/qvgorvinmanager.h"
#include "foundation/qvapppreferences.h"
#include "foundation/qvglobals.h"
#include "mainwindow/downloadfolderpreference.h"
#include "mainwindow/gorvinwindow.h"
#include "mainwindow/qvthumbnailview.h"
#include "platform/folderitem.h"

namespace {

constexpr int pollMilliseconds = 5;

} // namespace

BenchRun RunInMainWindow(const QStringList &patterns, const QString &folder, int workers)
{
    QTemporaryDir configuration;
    qputenv("XDG_CONFIG_HOME", configuration.path().toUtf8());
    QVGlobals::Init();
    QVGlobals::GetPreferences()->SetNumberOfWorkers(workers);
    DownloadFolderPreference::Write(FolderItem(folder));

    // Quitting closes every window, and this one deletes itself when closed.
    QPointer<GorvinWindow> window = new GorvinWindow;
    auto *button = window->findChild<QPushButton *>(QStringLiteral("StartBevellButton"));
    QElapsedTimer clock;
    BenchRun run;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!window->IsIdle())
            return;
        run.seconds = clock.nsecsElapsed() / 1e9;
        run.shown = int(window->findChild<QVThumbnailView *>()->PictureFIs()->size());
        poll.stop();
        QCoreApplication::quit();
    });
    clock.start();
    window->SetURL(patterns.value(0));
    button->click();
    for (const QString &pattern : patterns.mid(1))
        window->GorvinManager()->EvalMatchURL(pattern);
    poll.start(pollMilliseconds);
    QCoreApplication::exec();
    delete window;
    return run;
}
