// harrowin-bench [--window] [--slideshow] [--stop-after SECONDS] PATTERN FOLDER WORKERS
// harrowin-bench --crawl [--window] LINK SCOPE (see crawlrun.h)
//
// Downloads the links of PATTERN into FOLDER with a pool of WORKERS, through the real download
// manager and workers and a main window without widgets, then prints the files kept, the
// pictures that reached the window, the seconds from the start of the expansion to the last
// worker's end, the longest time the event loop did not answer, and the peak memory. PATTERN
// may hold several link patterns separated by blanks (a link holds none); they are started
// one after the other and run as one.
//
// With --window the run goes through the program's real main window instead, with its
// preview and thumbnail strip, on the offscreen platform unless QT_QPA_PLATFORM says
// otherwise. --slideshow (with --window) then opens the window's slide show, steps back
// through it with ten quick presses of "-" and prints the longest wait during the show.
// --stop-after stops the run that many seconds after its start, as Stop does.
#include <cstdio>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

#include "bench/benchwindow.h"
#include "bench/lagprobe.h"
#include "bench/crawlrun.h"
#include "bench/mainwindowrun.h"
#include "download/qvgorvinmanager.h"
#include "pictures/picturejudge.h"
#include "platform/downloadmachinery.h"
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
    std::fputs("usage: harrowin-bench [--window] [--slideshow] [--stop-after SECONDS] PATTERN "
               "FOLDER WORKERS\n",
        stderr);
    return 2;
}

BenchRun runHeadless(
    const QStringList &patterns, const QString &folder, int workers, const BenchOptions &options)
{
    QElapsedTimer clock;
    BenchRun run;
    LagProbe probe;
    auto *window = new BenchWindow([&] {
        run.seconds = clock.nsecsElapsed() / 1e9;
        run.longestWaitMs = probe.LongestWaitMilliseconds();
        // Queued: a refused pattern ends the run before the event loop has started.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    });
    // The manager deletes itself once its window has gone.
    QPointer<QVGorvinManager> manager = new QVGorvinManager();
    manager->Constructor(window);
    manager->Initialize(workers);
    manager->SetPreviewBound(BenchWindow::PreviewCanvasSize);
    manager->SetLocalDirectory(std::make_shared<FolderItem>(folder));
    probe.Start();
    // From the event loop, so that the probe sees how long the start itself takes.
    QTimer::singleShot(0, [&] {
        clock.start();
        for (const QString &pattern : patterns)
            manager->EvalMatchURL(pattern);
        if (options.stopAfterSeconds > 0)
            QTimer::singleShot(int(options.stopAfterSeconds * 1000), [manager] {
                if (manager)
                    manager->DeleteAllURL();
            });
    });
    QCoreApplication::exec();
    run.shown = window->previews;
    delete window;
    return run;
}

// Takes the leading options off the arguments; false when one is not understood.
bool takeOptions(QStringList &arguments, bool &inMainWindow, BenchOptions &options)
{
    while (arguments.size() > 1 && arguments.at(1).startsWith(QLatin1String("--"))) {
        const QString option = arguments.takeAt(1);
        if (option == QLatin1String("--window")) {
            inMainWindow = true;
        } else if (option == QLatin1String("--slideshow")) {
            options.slideShow = true;
        } else if (option == QLatin1String("--stop-after") && arguments.size() > 1) {
            bool numeric = false;
            options.stopAfterSeconds = arguments.takeAt(1).toDouble(&numeric);
            if (!numeric || options.stopAfterSeconds <= 0)
                return false;
        } else {
            return false;
        }
    }
    return !options.slideShow || inMainWindow;
}

} // namespace

int main(int argc, char **argv)
{
    BoundHeapArenas();
    if (argc > 1 && qstrcmp(argv[1], "--crawl") == 0)
        return RunCrawl(argc, argv, peakMegabytes);
    bool inMainWindow = false;
    for (int i = 1; i < argc; ++i)
        inMainWindow = inMainWindow || qstrcmp(argv[i], "--window") == 0;
    if (inMainWindow && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Headless, with no platform plugin: the engine needs no display.
    const std::unique_ptr<QCoreApplication> app = inMainWindow
        ? std::make_unique<QApplication>(argc, argv)
        : std::make_unique<QCoreApplication>(argc, argv);
    DownloadMachinery machinery;
    PictureJudge pictures(machinery);
    QStringList arguments = app->arguments();
    BenchOptions options;
    if (!takeOptions(arguments, inMainWindow, options))
        return usage();
    bool numeric = false;
    const int workers = arguments.value(3).toInt(&numeric);
    if (arguments.size() != 4 || !numeric || workers < 1 || !QDir(arguments.at(2)).exists())
        return usage();

    const QStringList patterns = arguments.at(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString folder = QDir(arguments.at(2)).absolutePath();
    const BenchRun run = inMainWindow ? RunInMainWindow(patterns, folder, workers, options)
                                      : runHeadless(patterns, folder, workers, options);

    const qsizetype kept = QDir(folder).entryList(QDir::Files).size();
    std::printf("files kept: %lld\npictures shown: %d\nseconds: %.3f\n"
                "longest wait of the event loop: %lld ms\n",
        static_cast<long long>(kept), run.shown, run.seconds,
        static_cast<long long>(run.longestWaitMs));
    if (run.slideShowWaitMs >= 0)
        std::printf("longest wait in the slide show: %lld ms\n",
            static_cast<long long>(run.slideShowWaitMs));
    std::printf("peak memory: %.1f MB\n", peakMegabytes());
    return 0;
}
