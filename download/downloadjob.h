#pragma once

#include <memory>

#include <QFuture>
#include <QPromise>
#include <QRunnable>
#include <QSize>
#include <QString>

#include "download/picturetest.h"
#include "platform/httpresult.h"

class FileGrowth;
class HTTPSocket;
class QFile;
class QThreadPool;
class QUrl;

// The background part of one download: the fetch on the network thread and, beside it, the
// picture test, which decodes a large JPEG while it arrives and anything else once it is
// whole; then the file is removed when it is no picture or too large. The test counts only
// when the fetch has succeeded. The thread that starts the job hears of nothing until the
// outcome.
class DownloadJob final : public QRunnable
{
    Q_DISABLE_COPY_MOVE(DownloadJob)

public:
    struct Outcome
    {
        HttpResult fetch;
        PictureTest::Result test; // Unreadable when the fetch failed
    };

    // The file is open for writing; the job writes through a descriptor of its own, so the
    // caller may close it as soon as this returns.
    static QFuture<Outcome> Start(HTTPSocket &socket, const QUrl &url, QFile &file,
        int timeoutSeconds, qint64 maxBytes, QSize previewBound);

    void run() override;

private:
    DownloadJob(QString path, QSize previewBound);
    // Where the tests run: a test that follows its file waits for the bytes much of the
    // time, so there is a thread for every worker that a few windows may have, apart from
    // the pool that decodes for the windows.
    static QThreadPool *pool();

    Outcome outcome();

    const QString myPath;
    const QSize myPreviewBound;
    std::shared_ptr<FileGrowth> myGrowth;
    QFuture<HttpResult> myFetch;
    QPromise<Outcome> myPromise;
};
