#pragma once

#include <memory>
#include <stop_token>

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
        PictureTest::Result test; // Unreadable when the fetch failed or the test was cancelled
    };

    // The file is open for writing; the job writes through a descriptor of its own, so the
    // caller may close it as soon as this returns. A stop asked for ends the test at its
    // next piece, leaving the file untested; the end of the program ends the fetch as well.
    static QFuture<Outcome> Start(HTTPSocket &socket, const QUrl &url, QFile &file,
        int timeoutSeconds, qint64 maxBytes, QSize previewBound, std::stop_token stop);

    ~DownloadJob();

private:
    DownloadJob(
        DownloadMachinery &machinery, QString path, QSize previewBound, std::stop_token stop);

    // Once the file has grown enough to be followed, or has ended: the test starts.
    static void begin(const std::shared_ptr<DownloadJob> &job);
    void run();
    DecodeControl control() const;
    Outcome outcome();

    DownloadMachinery &myMachinery;
    const QString myPath;
    const QSize myPreviewBound;
    const std::stop_token myStop;
    std::shared_ptr<FileGrowth> myGrowth;
    QFuture<HttpResult> myFetch;
    QPromise<Outcome> myPromise;
};
