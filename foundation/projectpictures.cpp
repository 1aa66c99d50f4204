#include "foundation/projectpictures.h"

#include <QColor>

#include "platform/exceptions.h"

// Resources of a static library need registering once, from outside any namespace.
static void registerPictures()
{
    Q_INIT_RESOURCE(pictures);
}

namespace ProjectPictures {
namespace {

QImage load(const char *name)
{
    static const bool registered = [] {
        registerPictures();
        return true;
    }();
    Q_UNUSED(registered);
    return QImage(QStringLiteral(":/pictures/") + QLatin1String(name));
}

QImage whiteTransparent(QImage picture)
{
    picture = picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            if ((line[x] & 0xFFFFFFu) == 0xFFFFFFu)
                line[x] = 0;
        }
    }
    return picture;
}

} // namespace

QImage hist32()
{
    static QImage picture;
    if (picture.isNull()) {
        const QImage loaded = load("hist32.png");
        if (loaded.isNull())
            throw NilObjectException(QStringLiteral("The wait picture is missing"));
        picture = whiteTransparent(loaded);
    }
    return picture;
}

QImage Harrowinicon()
{
    static QImage picture;
    if (picture.isNull())
        picture = load("harrowinicon.png");
    return picture;
}

QImage Harrowinmask()
{
    static QImage picture;
    if (picture.isNull())
        picture = load("harrowinmask.png");
    return picture;
}

} // namespace ProjectPictures
