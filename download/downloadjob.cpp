#include "download/downloadjob.h"

#include <algorithm>

#include <QFile>
#include <QThread>
#include <QThreadPool>
#include <QUrl>

#include "platform/httpsocket.h"

namespace {

// Decoding shares the machine with the network and the windows, and each decode holds a
// whole picture: half the cores keeps the memory in bounds at nearly the same speed.
struct DecodingPool final : QThreadPool
{
    DecodingPool() { setMaxThreadCount(std::max(2, QThread::idealThreadCount() / 2)); }
};

QThreadPool *decoders()
{
    static DecodingPool pool;
    return &pool;
}

} // namespace

QFuture<DownloadJob::Outcome> DownloadJob::Start(HTTPSocket &socket, const QUrl &url, QFile &file,
    int timeoutSeconds, qint64 maxBytes, QSize previewBound)
{
    return socket.startGetIntoFile(url, file, timeoutSeconds, maxBytes)
        .then(decoders(), [path = file.fileName(), previewBound](HttpResult fetch) {
            return finish(std::move(fetch), path, previewBound);
        });
}

DownloadJob::Outcome DownloadJob::finish(HttpResult fetch, const QString &path, QSize previewBound)
{
    Outcome outcome { std::move(fetch), {} };
    if (outcome.fetch.ok()) {
        outcome.test = PictureTest::Examine(path, previewBound);
        if (outcome.test.verdict == PictureTest::Verdict::NoPicture)
            QFile::remove(path);
    } else if (outcome.fetch.error == HttpError::TooLarge) {
        // A body past the bound is junk that would fill the disk; what else arrived stays.
        QFile::remove(path);
    }
    return outcome;
}
