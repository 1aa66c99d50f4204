#include "mainwindow/pictureloader.h"

#include <QFutureWatcher>

#include "mainwindow/picturecard.h"
#include "mainwindow/qvsgraphics.h"
#include "pictures/picturejudge.h"
#include "pictures/picturerequest.h"
#include "pictures/picturesource.h"
#include "platform/downloadmachinery.h"
#include "platform/threadhandoff.h"
#include "platform/unhandledfailure.h"

namespace {

// In the decoding pool: a fitted picture, which the judge never enlarges, is scaled to the
// canvas there too.
DecodedPicture decodeForCanvas(const QString &path, QSize canvas, bool fit, std::stop_token stop)
{
    const PictureRequest request
        = fit ? PictureRequest::Fitted(canvas) : PictureRequest::Centre(canvas);
    DecodedPicture decoded
        = PictureJudge::Current().Judge(PictureSource(path), request, std::move(stop));
    if (fit && decoded.kind == DecodedPicture::Kind::Picture)
        decoded.image
            = QVSGraphics::ShrinkPictureToBounds(decoded.image, canvas.width(), canvas.height());
    return decoded;
}

// On the GUI thread, which has the fonts that a card is written with.
QImage shown(const DecodedPicture &decoded, QSize canvas)
{
    if (decoded.kind == DecodedPicture::Kind::Described)
        return PictureCard::Draw(decoded.size, decoded.format, canvas);
    return decoded.image;
}

} // namespace

PictureLoader::PictureLoader(QObject *parent)
    : QObject(parent)
{ }

PictureLoader::~PictureLoader()
{
    Cancel();
    for (auto *watcher : findChildren<QFutureWatcher<DecodedPicture> *>())
        take(watcher);
}

// The decode's result, once it has finished, taken from its watcher, which holds nothing
// afterwards: what the pool's thread wrote is let go of here.
DecodedPicture PictureLoader::take(QFutureWatcher<DecodedPicture> *watcher)
{
    QFuture<DecodedPicture> future = watcher->future();
    // An empty future has finished too: the watcher would tell of it again.
    watcher->disconnect(this);
    watcher->setFuture({});
    // Taken already, or not finished: nothing to take.
    DecodedPicture result = future.isFinished() && future.resultCount() > 0
        ? future.result()
        : DecodedPicture::Cancelled();
    ThreadHandOff::LetGo(future);
    return result;
}

void PictureLoader::Load(const QString &path, QSize canvas, bool fit, Show show)
{
    Cancel();
    const quint64 request = ++myLatest;
    myPending = true;
    // The watcher goes with this object, and with it what the result would reach; the task
    // holds no reference to either and may end later.
    auto *watcher = new QFutureWatcher<DecodedPicture>(this);
    connect(watcher, &QFutureWatcherBase::finished, this,
        [this, watcher, request, canvas, show = std::move(show)] {
            const DecodedPicture result = take(watcher);
            watcher->deleteLater();
            if (request != myLatest)
                return;
            myPending = false;
            RunGuarded([&] { show(shown(result, canvas)); });
        });
    DownloadMachinery &machinery = DownloadMachinery::Current();
    watcher->setFuture(machinery.Compute<DecodedPicture>(
        machinery.Decoding(),
        [stop = myStop.get_token(), path, canvas, fit] {
            return decodeForCanvas(path, canvas, fit, stop);
        },
        DecodedPicture::Cancelled()));
}

// A decode that has not finished ends at its next piece.
void PictureLoader::Cancel()
{
    ++myLatest;
    myStop.request_stop();
    myStop = {};
    myPending = false;
}
