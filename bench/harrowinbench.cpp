// harrowin-bench [--window] PATTERN FOLDER WORKERS
// harrowin-bench --crawl [--window] LINK SCOPE (see crawlrun.h)
//
// Downloads the links of PATTERN into FOLDER with a pool of WORKERS, through the real download
// manager and workers and a main window without widgets, then prints the files kept, the
// pictures that reached the window, the seconds from the start of the expansion to the last
// worker's end, and the peak memory. PATTERN may hold several link patterns separated by
// blanks (a link holds none); they are started one after the other and run as one.
//
// With --window the run goes through the program's real main window instead, with its
// preview and thumbnail strip, on the offscreen platform unless QT_QPA_PLATFORM says
// otherwise.
#include <cstdio>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>

#include "bench/benchwindow.h"
#include "bench/crawlrun.h"
#include "bench/mainwindowrun.h"
#include "download/qvgorvinmanager.h"
#include "platform/folderitem.h"
#include "platform/heaparenas.h"

namespace {

// The resident set's high-water mark in megabytes, or -1 where /proc does not tell.
double peakMegabytes()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QRegularExpression peak(QStringLiteral("VmHWM:\\s*(\\d+) kB"));
    const QRegularExpressionMatch match = peak.match(QString::fromLatin1(status.readAll()));
    return match.hasMatch() ? match.captured(1).toDouble() / 1024 : -1;
}

int usage()
{
    std::fputs("usage: harrowin-bench [--window] PATTERN FOLDER WORKERS\n", stderr);
    return 2;
}

BenchRun runHeadless(const QStringList &patterns, const QString &folder, int workers)
{
    QElapsedTimer clock;
    BenchRun run;
    auto *window = new BenchWindow([&] {
        run.seconds = clock.nsecsElapsed() / 1e9;
        // Queued: a refused pattern ends the run before the event loop has started.
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    // The manager deletes itself once its window has gone.
    auto *manager = new QVGorvinManager();
    manager->Constructor(window);
    manager->Initialize(workers);
    manager->SetLocalDirectory(std::make_shared<FolderItem>(folder));
    clock.start();
    for (const QString &pattern : patterns)
        manager->EvalMatchURL(pattern);
    QCoreApplication::exec();
    run.shown = window->previews;
    delete window;
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    BoundHeapArenas();
    if (argc > 1 && qstrcmp(argv[1], "--crawl") == 0)
        return RunCrawl(argc, argv, peakMegabytes);
    const bool inMainWindow = argc > 1 && qstrcmp(argv[1], "--window") == 0;
    if (inMainWindow && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Headless, with no platform plugin: the engine needs no display.
    const std::unique_ptr<QCoreApplication> app = inMainWindow
        ? std::make_unique<QApplication>(argc, argv)
        : std::make_unique<QCoreApplication>(argc, argv);
    QStringList arguments = app->arguments();
    if (inMainWindow)
        arguments.removeAt(1);
    bool numeric = false;
    const int workers = arguments.value(3).toInt(&numeric);
    if (arguments.size() != 4 || !numeric || workers < 1 || !QDir(arguments.at(2)).exists())
        return usage();

    const QStringList patterns = arguments.at(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString folder = QDir(arguments.at(2)).absolutePath();
    const BenchRun run = inMainWindow ? RunInMainWindow(patterns, folder, workers)
                                      : runHeadless(patterns, folder, workers);

    const qsizetype kept = QDir(folder).entryList(QDir::Files).size();
    std::printf("files kept: %lld\npictures shown: %d\nseconds: %.3f\npeak memory: %.1f MB\n",
        static_cast<long long>(kept), run.shown, run.seconds, peakMegabytes());
    return 0;
}
