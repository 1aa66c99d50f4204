#pragma once

#include <QString>
#include <QStringList>

// What one benchmark run gives: the pictures that reached the window and the seconds from
// the start to the last worker's end.
struct BenchRun
{
    int shown = 0;
    double seconds = 0;
};

// Runs the patterns through a real main window on the current (offscreen) platform: the
// first is put into its link field and started with its Start button, the others go to its
// download manager as more patterns do; the run ends when the window is idle again. Its
// preferences live in a temporary folder and name FOLDER as the download folder, so no
// prompt comes up. Needs a QApplication.
BenchRun RunInMainWindow(const QStringList &patterns, const QString &folder, int workers);
