#include "download/picturetest.h"

#include <cmath>

#include <QFile>
#include <QImageReader>

PictureTest::Result PictureTest::Examine(const QString &path, QSize)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result {};
    const QByteArray start = file.read(2);
    const bool empty = file.size() == 0;
    file.close();
    if (empty || start == "<!")
        return Result { Verdict::NoPicture, {}, {} };
    QImage picture = decode(path);
    if (picture.isNull())
        return Result { Verdict::NoPicture, {}, {} };
    return Result { Verdict::Picture, std::move(picture), {} };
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
