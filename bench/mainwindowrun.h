#pragma once

#include <QString>
#include <QStringList>

// How one benchmark run goes beyond downloading the patterns.
struct BenchOptions
{
    // Stop the run this many seconds after its start (0: let it finish).
    double stopAfterSeconds = 0;
    // After the downloads, step quickly back through the pictures in the slide show.
    bool slideShow = false;
};

// What one benchmark run gives: the pictures that reached the window, the seconds from the
// start to the last worker's end, and the longest time the event loop did not answer during
// the downloads and during the slide show (-1 when there was none).
struct BenchRun
{
    int shown = 0;
    double seconds = 0;
    qint64 longestWaitMs = 0;
    qint64 slideShowWaitMs = -1;
};

// Runs the patterns through a real main window on the current (offscreen) platform: the
// first is put into its link field and started with its Start button, the others go to its
// download manager as more patterns do; the run ends when the window is idle again. Its
// preferences live in a temporary folder and name FOLDER as the download folder, so no
// prompt comes up. Needs a QApplication.
BenchRun RunInMainWindow(
    const QStringList &patterns, const QString &folder, int workers, const BenchOptions &options);
