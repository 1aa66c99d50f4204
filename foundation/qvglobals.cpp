#include "foundation/qvglobals.h"

#include <memory>

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include "foundation/programfilelock.h"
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

// Held as long as the program runs: two programs would each write their preferences over the
// other's at every change.
std::shared_ptr<const ProfileLock> &thePreferencesLock()
{
    static std::shared_ptr<const ProfileLock> lock;
    return lock;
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

bool Init()
{
    const QString path = QVPreferences::PathOf(QVAppPreferences::FileName());
    // The lock file lies beside the preferences.
    QDir().mkpath(QFileInfo(path).absolutePath());
    std::shared_ptr<const ProfileLock> lock;
    if (!LockProgramFile(path, QStringLiteral("the preferences file"), lock)) {
        thePreferences().reset();
        return false;
    }
    if (lock)
        QVPreferences::RemoveUnfinishedSaves(QVAppPreferences::FileName());
    thePreferencesLock() = std::move(lock);
    thePreferences() = std::make_unique<QVAppPreferences>();
    return true;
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
