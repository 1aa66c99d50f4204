#include "mainwindow/pictureloader.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

#include "pictures/decodecontrol.h"
#include "pictures/picturedecoder.h"
#include "mainwindow/picturecard.h"
#include "mainwindow/qvsgraphics.h"
#include "platform/unhandledfailure.h"

namespace {

DecodedPicture decodeForCanvas(const QString &path, QSize canvas, bool fit, std::stop_token stop)
{
    const DecodeControl control = DecodeControl::ForProgram(std::move(stop));
    if (!fit)
        return PictureDecoder::Centre(path, canvas, control);
    DecodedPicture fitted = PictureDecoder::Fitted(path, canvas, control);
    if (fitted.kind == DecodedPicture::Kind::Picture)
        fitted.image
            = QVSGraphics::ShrinkPictureToBounds(fitted.image, canvas.width(), canvas.height());
    return fitted;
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
            watcher->deleteLater();
            if (request != myLatest)
                return;
            myPending = false;
            RunGuarded([&] { show(shown(watcher->result(), canvas)); });
        });
    watcher->setFuture(
        QtConcurrent::run(PictureDecoder::Pool(), [stop = myStop.get_token(), path, canvas, fit] {
            return decodeForCanvas(path, canvas, fit, stop);
        }));
}

// A decode that has not finished ends at its next piece.
void PictureLoader::Cancel()
{
    ++myLatest;
    myStop.request_stop();
    myStop = {};
    myPending = false;
}
