// harrowin-bench PATTERN FOLDER WORKERS
//
// Downloads the links of PATTERN into FOLDER with a pool of WORKERS, through the real download
// manager and workers and a main window without widgets, then prints the files kept, the
// seconds from the start of the expansion to the last worker's end, and the peak memory.
// PATTERN may hold several link patterns separated by blanks (a link holds none); they are
// started one after the other and run as one.
#include <cstdio>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QCoreApplication>
#include <QRegularExpression>

#include "bench/benchwindow.h"
#include "download/qvgorvinmanager.h"
#include "platform/folderitem.h"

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
    std::fputs("usage: harrowin-bench PATTERN FOLDER WORKERS\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char **argv)
{
    // No platform plugin: the engine needs no display.
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    bool numeric = false;
    const int workers = arguments.value(3).toInt(&numeric);
    if (arguments.size() != 4 || !numeric || workers < 1 || !QDir(arguments.at(2)).exists())
        return usage();

    QElapsedTimer clock;
    double seconds = 0;
    auto *window = new BenchWindow([&] {
        seconds = clock.nsecsElapsed() / 1e9;
        // Queued: a refused pattern ends the run before the event loop has started.
        QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
    });
    // The manager deletes itself once its window has gone.
    auto *manager = new QVGorvinManager();
    manager->Constructor(window);
    manager->Initialize(workers);
    manager->SetLocalDirectory(std::make_shared<FolderItem>(arguments.at(2)));
    clock.start();
    for (const QString &pattern : arguments.at(1).split(QLatin1Char(' '), Qt::SkipEmptyParts))
        manager->EvalMatchURL(pattern);
    QCoreApplication::exec();
    const int shown = window->previews;
    delete window;

    const qsizetype kept = QDir(arguments.at(2)).entryList(QDir::Files).size();
    std::printf("files kept: %lld\npictures shown: %d\nseconds: %.3f\npeak memory: %.1f MB\n",
        static_cast<long long>(kept), shown, seconds, peakMegabytes());
    return 0;
}
