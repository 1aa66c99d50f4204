#include "mainwindow/pictureloader.h"

#include <QtConcurrent/QtConcurrentRun>

#include "download/picturedecoder.h"
#include "mainwindow/qvsgraphics.h"
#include "platform/unhandledfailure.h"

namespace {

QImage decodeForCanvas(const QString &path, QSize canvas, bool fit)
{
    if (!fit)
        return PictureDecoder::Centre(path, canvas);
    return QVSGraphics::ShrinkPictureToBounds(
        PictureDecoder::Fitted(path, canvas), canvas.width(), canvas.height());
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
    const quint64 request = ++*myLatest;
    myPending = true;
    // The task holds no reference to this object: it may outlive it.
    QtConcurrent::run(PictureDecoder::Pool(),
        [latest = myLatest, request, path, canvas, fit] {
            return latest->load() == request ? decodeForCanvas(path, canvas, fit) : QImage();
        })
        .then(this, [this, request, show = std::move(show)](const QImage &picture) {
            if (request != myLatest->load())
                return;
            myPending = false;
            RunGuarded([&] { show(picture); });
        });
}

void PictureLoader::Cancel()
{
    ++*myLatest;
    myPending = false;
}
