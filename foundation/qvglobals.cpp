#include "foundation/qvglobals.h"

#include <memory>

#include <QPainter>

#include "foundation/projectpictures.h"
#include "foundation/qvapppreferences.h"

namespace QVGlobals {
namespace {

constexpr int logoSize = 100;

std::unique_ptr<QVAppPreferences> &thePreferences()
{
    static std::unique_ptr<QVAppPreferences> preferences;
    return preferences;
}

QImage scaledToLogo(const QImage &picture)
{
    QImage logo(logoSize, logoSize, QImage::Format_RGB32);
    logo.fill(Qt::white);
    QPainter painter(&logo);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, logoSize, logoSize), picture, picture.rect());
    return logo;
}

} // namespace

void Init()
{
    thePreferences() = std::make_unique<QVAppPreferences>();
}

QVAppPreferences *GetPreferences()
{
    return thePreferences().get();
}

// The mask is black where the icon shows, so its inverted intensity is the alpha channel.
QImage GetAppLogo()
{
    QImage logo = scaledToLogo(ProjectPictures::Harrowinicon());
    QImage mask = scaledToLogo(ProjectPictures::Harrowinmask());
    mask.invertPixels();
    logo.setAlphaChannel(mask);
    return logo;
}

} // namespace QVGlobals
