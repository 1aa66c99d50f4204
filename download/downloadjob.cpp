#include "download/downloadjob.h"

#include <QFile>
#include <QUrl>

#include "download/picturedecoder.h"
#include "platform/httpsocket.h"

QFuture<DownloadJob::Outcome> DownloadJob::Start(HTTPSocket &socket, const QUrl &url, QFile &file,
    int timeoutSeconds, qint64 maxBytes, QSize previewBound)
{
    return socket.startGetIntoFile(url, file, timeoutSeconds, maxBytes)
        .then(PictureDecoder::Pool(), [path = file.fileName(), previewBound](HttpResult fetch) {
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
