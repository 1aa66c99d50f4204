#include "bench/mainwindowrun.h"

#include <functional>

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include "bench/lagprobe.h"
#include "download/qvgorvinmanager.h"
#include "foundation/menuhandlers.h"
#include "foundation/qvapppreferences.h"
#include "foundation/qvglobals.h"
#include "mainwindow/downloadfolderpreference.h"
#include "mainwindow/gorvinwindow.h"
#include "mainwindow/qvthumbnailview.h"
#include "mainwindow/slideshowwindow.h"
#include "platform/folderitem.h"

namespace {

constexpr int pollMilliseconds = 5;
// Ten presses of "-", as fast as a person presses a key, then time for what they started.
constexpr int slideShowSteps = 10;
constexpr int keyMilliseconds = 60;
constexpr int settleMilliseconds = 2000;

// Opens the window's slide show from its menu command and presses "-" a few times; then
// closes it and calls `done`.
void stepThroughSlideShow(GorvinWindow *window, const std::function<void()> &done)
{
    MenuHandlers::Find(window)->Invoke(QStringLiteral("GorvinSlideshow"));
    QPointer<SlideshowWindow> show;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<SlideshowWindow *>(widget))
            show = found;
    }
    for (int press = 1; press <= slideShowSteps; ++press) {
        QTimer::singleShot(press * keyMilliseconds, [show] {
            if (show)
                QCoreApplication::postEvent(show,
                    new QKeyEvent(QEvent::KeyPress, Qt::Key_Minus, Qt::NoModifier, "-"));
        });
    }
    QTimer::singleShot(slideShowSteps * keyMilliseconds + settleMilliseconds, [show, done] {
        if (show)
            show->close();
        done();
    });
}

} // namespace

BenchRun RunInMainWindow(
    const QStringList &patterns, const QString &folder, int workers, const BenchOptions &options)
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
    LagProbe downloads;
    LagProbe slideShow;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!window->IsIdle())
            return;
        run.seconds = clock.nsecsElapsed() / 1e9;
        run.longestWaitMs = downloads.LongestWaitMilliseconds();
        run.shown = int(window->findChild<QVThumbnailView *>()->PictureFIs()->size());
        poll.stop();
        if (!options.slideShow) {
            QCoreApplication::quit();
            return;
        }
        slideShow.Start();
        stepThroughSlideShow(window, [&] {
            run.slideShowWaitMs = slideShow.LongestWaitMilliseconds();
            QCoreApplication::quit();
        });
    });
    window->SetURL(patterns.value(0));
    downloads.Start();
    // From the event loop, so that the probe sees how long the start itself takes.
    QTimer::singleShot(0, [&] {
        clock.start();
        button->click();
        for (const QString &pattern : patterns.mid(1))
            window->GorvinManager()->EvalMatchURL(pattern);
        poll.start(pollMilliseconds);
        if (options.stopAfterSeconds > 0)
            QTimer::singleShot(int(options.stopAfterSeconds * 1000), window, [window] {
                if (!window->IsIdle())
                    window->StopGorvin();
            });
    });
    QCoreApplication::exec();
    delete window;
    return run;
}
