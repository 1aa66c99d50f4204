#include "foundation/qvapppreferences.h"

#include <type_traits>

namespace {

// One setting of the program: its key and its default, whose kind is the setting's kind.
template <typename T> struct Setting
{
    QString key;
    T defaultValue;
};

const Setting<bool> enableUpdateCheck { QStringLiteral("enableUpdateCheck"), false };
const Setting<QString> localDownloadFolder { QStringLiteral("localDownloadFolder"), QString() };
const Setting<std::int32_t> numberOfWorkers { QStringLiteral("numberOfWorkers"),
    QVAppPreferences::DefaultNumberOfWorkers };
const Setting<bool> fastScrollThumbnail { QStringLiteral("fastScrollThumbnail"), false };

// The four settings with a default, in the order in which they are stored.
template <typename Visit> void forEachDefault(Visit visit)
{
    visit(enableUpdateCheck);
    visit(localDownloadFolder);
    visit(numberOfWorkers);
    visit(fastScrollThumbnail);
}

// The stored value as the setting's kind; the default while the key is absent.
template <typename T> T read(const QVPreferences &preferences, const Setting<T> &setting)
{
    if (!preferences.Contains(setting.key))
        return setting.defaultValue;
    const Value stored = preferences.GetProperty(setting.key);
    if constexpr (std::is_same_v<T, QString>)
        return stored.StringValue();
    else if constexpr (std::is_same_v<T, bool>)
        return stored.BooleanValue();
    else
        return stored.IntegerValue();
}

const QString windowPrefix = QStringLiteral("winPrefix");

} // namespace

QVAppPreferences::QVAppPreferences()
    : QVPreferences(FileName())
{
    forEachDefault(
        [this](const auto &setting) { SetDefaultProperty(setting.key, setting.defaultValue); });
}

QString QVAppPreferences::FileName()
{
    return QStringLiteral("com.quorvel.Harrowin.plist");
}

void QVAppPreferences::ResetDefaults()
{
    forEachDefault([this](const auto &setting) { SetProperty(setting.key, setting.defaultValue); });
}

bool QVAppPreferences::EnableUpdateCheck() const
{
    return read(*this, enableUpdateCheck);
}

void QVAppPreferences::SetEnableUpdateCheck(bool check)
{
    SetProperty(enableUpdateCheck.key, check);
}

QString QVAppPreferences::LocalDownloadFolder() const
{
    return read(*this, localDownloadFolder);
}

void QVAppPreferences::SetLocalDownloadFolder(const QString &saveInfo)
{
    SetProperty(localDownloadFolder.key, saveInfo);
}

std::int32_t QVAppPreferences::NumberOfWorkers() const
{
    return read(*this, numberOfWorkers);
}

void QVAppPreferences::SetNumberOfWorkers(std::int32_t workers)
{
    SetProperty(numberOfWorkers.key, workers);
}

void QVAppPreferences::SetNumberOfWorkers(double workers)
{
    SetProperty(numberOfWorkers.key, workers);
}

bool QVAppPreferences::FastScrollThumbnail() const
{
    return read(*this, fastScrollThumbnail);
}

void QVAppPreferences::SetFastScrollThumbnail(bool fast)
{
    SetProperty(fastScrollThumbnail.key, fast);
}

QString QVAppPreferences::WindowPosition(const QString &postfix) const
{
    return read(*this, Setting<QString> { windowPrefix + postfix, QString() });
}

void QVAppPreferences::SetWindowPosition(const QString &postfix, const QString &position)
{
    SetProperty(windowPrefix + postfix, position);
}
