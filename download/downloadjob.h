#pragma once

#include <QFuture>
#include <QSize>

#include "download/picturetest.h"
#include "platform/httpresult.h"

class HTTPSocket;
class QFile;
class QUrl;

// The background part of one download: the fetch on the network thread, then, when it has
// succeeded, the picture test in the decoding pool, and the file removed when it is no
// picture or too large. The thread that starts it hears of nothing until the outcome.
class DownloadJob final
{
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

private:
    static Outcome finish(HttpResult fetch, const QString &path, QSize previewBound);
};
