#pragma once

#include <functional>

#include <QImage>
#include <QObject>

#include "download/gorvinwindowinterface.h"

// A main window without widgets for the benchmark: it counts the pictures it is shown and
// reports the end of the run.
class BenchWindow final : public QObject, public GorvinWindowInterface, public ThumbnailStrip
{
    Q_OBJECT

public:
    explicit BenchWindow(std::function<void()> finished)
        : myFinished(std::move(finished))
    { }

    void PreviewPicture(
        const QImage &, const QImage &, const std::shared_ptr<FolderItem> &) override
    {
        ++previews;
    }
    void NotifyLastGorvinFinished() override { myFinished(); }
    QObject *NrOfWaitingField() override { return &myStatus; }
    QObject *CurrentFileField() override { return &myCurrentFile; }
    ThumbnailStrip *MainThumbnailCanvas() override { return this; }
    void AddPicture(const std::shared_ptr<FolderItem> &, const QImage &) override { }

    int previews = 0;

private:
    std::function<void()> myFinished;
    QObject myStatus;
    QObject myCurrentFile;
};
