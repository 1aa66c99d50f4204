#pragma once

#include <memory>

#include <QByteArray>
#include <QString>

#include "download/downloadjob.h"
#include "platform/cothread.h"
#include "platform/semaphore.h"

class FolderItem;
class HTTPSocket;
class QVGorvinManager;

// One worker of a download manager's pool. Each run takes links from the manager's waiting
// stack until it is empty; for each it creates a new file in the download folder, fetches
// the link straight into it and keeps it only when it is a picture, reporting every step
// as a status mark in its Activity cell. The fetch and the test run in the background as
// one job (DownloadJob), which the worker awaits. The manager learns that a run has ended
// through Finished.
class DownloadWorker final : public CoThread
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DownloadWorker)

public:
    static constexpr int DefaultTimeoutSeconds = 20;

    // The manager owns the worker and outlives every run of it.
    explicit DownloadWorker(QVGorvinManager &manager);
    ~DownloadWorker() override;

    void SetIndex(int index) { myIndex = index; }
    // The folder of every file created from now on; a fetch under way finishes where it is.
    void SetLocalLocation(std::shared_ptr<FolderItem> folder)
    {
        myLocalLocation = std::move(folder);
    }
    // Inactivity time-out of a fetch in seconds.
    void SetTimeout(int seconds) { myTimeout = seconds; }
    // Held by the manager while it starts its pool; the worker passes it before its first
    // link, so no worker gets ahead before all are started.
    Semaphore &StartBarrier() { return mySema; }

protected:
    QCoro::Task<> Run() override;

private:
    QCoro::Task<> takeLinks();
    // False when the worker has to stop.
    QCoro::Task<bool> fetchLink(QString name);
    void report(const QString &name, const QString &path, const DownloadJob::Outcome &outcome);
    void PropagatePreviewPicture(
        const PictureTest::Result &picture, const std::shared_ptr<FolderItem> &file);
    void PropagateSetLocationInformation(const QString &mark, const QString &text);

    QVGorvinManager &myManager;
    int myIndex = 0;
    int myTimeout = DefaultTimeoutSeconds;
    QString myDownloadLocation;
    std::shared_ptr<FolderItem> myLocalLocation;
    std::unique_ptr<HTTPSocket> theSocket;
    Semaphore mySema { 1 };
};
