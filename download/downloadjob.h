#pragma once

#include <memory>

#include <QFuture>
#include <QPromise>
#include <QSize>
#include <QString>

#include "pictures/picturetest.h"
#include "platform/httpresult.h"

class DecodeControl;
class DownloadMachinery;
class FileGrowth;
class HTTPSocket;
class QFile;
class QUrl;

// The background part of one download: the fetch on a network thread and, beside it, the
// picture test, which decodes a large JPEG while it arrives and anything else once it is
// whole; then the file is removed when it is no picture or too large. The test counts only
// when the fetch has succeeded. The thread that starts the job hears of nothing until the
// outcome.
class DownloadJob final
{
    Q_DISABLE_COPY_MOVE(DownloadJob)

public:
    struct Outcome
    {
        HttpResult fetch;
        PictureTest::Result test; // Unreadable when the fetch failed or the program ended
    };

    // The file is open for writing; the job writes through a descriptor of its own, so the
    // caller may close it as soon as this returns. Every test is bounded by its work, so a
    // job that has begun is judged whatever the user does; only the end of the program ends
    // its fetch and its test, leaving the file untested.
    static QFuture<Outcome> Start(HTTPSocket &socket, const QUrl &url, QFile &file,
        int timeoutSeconds, qint64 maxBytes, QSize previewBound);

    ~DownloadJob();

private:
    DownloadJob(DownloadMachinery &machinery, QString path, QSize previewBound);

    // Once the file has grown enough to be followed, or has ended: the test starts.
    static void begin(const std::shared_ptr<DownloadJob> &job);
    void run();
    DecodeControl control() const;
    Outcome outcome();

    DownloadMachinery &myMachinery;
    const QString myPath;
    const QSize myPreviewBound;
    std::shared_ptr<FileGrowth> myGrowth;
    QFuture<HttpResult> myFetch;
    QPromise<Outcome> myPromise;
};
