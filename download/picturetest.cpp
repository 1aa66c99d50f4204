#include "download/picturetest.h"

#include <cmath>

#include <QFile>
#include <QImageReader>
#include <QThread>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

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

QCoro::Task<PictureTest::Result> PictureTest::Run(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        co_return Result {};
    const QByteArray start = file.read(2);
    const bool empty = file.size() == 0;
    file.close();
    if (empty || start == "<!")
        co_return Result { Verdict::NoPicture, {} };
    QFuture<QImage> decoding = QtConcurrent::run(decoders(), &PictureTest::decode, path);
    QImage picture = co_await decoding;
    if (picture.isNull())
        co_return Result { Verdict::NoPicture, {} };
    co_return Result { Verdict::Picture, std::move(picture) };
}

QImage PictureTest::decode(const QString &path)
{
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    const QSize size = reader.size();
    const double bytes = 4.0 * size.width() * size.height();
    if (size.isValid() && bytes > MaxPictureBytes) {
        const double scale = std::sqrt(MaxPictureBytes / bytes);
        reader.setScaledSize(QSize(std::max(1, static_cast<int>(size.width() * scale)),
            std::max(1, static_cast<int>(size.height() * scale))));
    }
    return reader.read();
}
