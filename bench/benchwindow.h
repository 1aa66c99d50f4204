#pragma once

#include <functional>

#include <QImage>
#include <QObject>
#include <QSize>

#include "download/gorvinwindowinterface.h"

// A main window without widgets for the benchmark: it counts the pictures it is shown,
// drops the status texts and reports the end of the run.
class BenchWindow final : public QObject, public GorvinWindowInterface, public ThumbnailStrip
{
    Q_OBJECT

public:
    // What a new main window's preview canvas measures: the pictures are decoded to fit it,
    // as they are for the real window.
    static constexpr QSize PreviewCanvasSize { 434, 141 };

    explicit BenchWindow(std::function<void()> finished)
        : myFinished(std::move(finished))
    { }

    void PreviewPicture(
        const QImage &, const QImage &, const std::shared_ptr<FolderItem> &) override
    {
        ++previews;
    }
    void DescribePicture(QSize, const QByteArray &, const std::shared_ptr<FolderItem> &) override
    {
        ++previews;
    }
    void NotifyLastGorvinFinished() override { myFinished(); }
    void SetStatusText(const QString &) override { }
    void SetCurrentFile(const QString &) override { }
    ThumbnailStrip *MainThumbnailCanvas() override { return this; }
    void AddPicture(const std::shared_ptr<FolderItem> &, const QImage &) override { }

    int previews = 0;

private:
    std::function<void()> myFinished;
};
