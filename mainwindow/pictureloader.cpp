#include "mainwindow/pictureloader.h"

#include <QtConcurrent/QtConcurrentRun>

#include "download/decodecontrol.h"
#include "download/picturedecoder.h"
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
        fitted.image = QVSGraphics::ShrinkPictureToBounds(fitted.image, canvas.width(), canvas.height());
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
{
}

PictureLoader::~PictureLoader()
{
    Cancel();
}

void PictureLoader::Load(const QString &path, QSize canvas, bool fit, Show show)
{
    Cancel();
    const quint64 request = ++*myLatest;
    myPending = true;
    // The task holds no reference to this object: it may outlive it.
    QtConcurrent::run(PictureDecoder::Pool(),
        [stop = myStop.get_token(), path, canvas, fit] {
            return decodeForCanvas(path, canvas, fit, stop);
        })
        .then(this, [this, request, canvas, show = std::move(show)](const DecodedPicture &picture) {
            if (request != myLatest->load())
                return;
            myPending = false;
            RunGuarded([&] { show(shown(picture, canvas)); });
        });
}

// A decode that has not finished ends at its next piece.
void PictureLoader::Cancel()
{
    ++*myLatest;
    myStop.request_stop();
    myStop = {};
    myPending = false;
}
