#include "foundation/qvsystemprofile.h"

#include <optional>

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputMethod>
#include <QLocale>
#include <QNetworkInterface>
#include <QSysInfo>

#include "foundation/appservices.h"
#include "foundation/appversion.h"

namespace QVTools {
namespace {

const QString lineEnd = QStringLiteral("\n");

// Sections open with a line end, their title and an empty line; every entry is one line.
class ProfileText
{
public:
    void Section(const QString &title) { myText += lineEnd + title + lineEnd + lineEnd; }
    void Line(const QString &entry) { myText += entry + lineEnd; }
    const QString &Text() const { return myText; }

private:
    QString myText;
};

// Digits grouped in threes from the right with commas, whatever the locale, so that every
// report reads the same.
QString groupedThousands(qint64 value)
{
    QString digits = QString::number(value);
    const qsizetype firstDigit = value < 0 ? 1 : 0;
    for (qsizetype at = digits.size() - 3; at > firstDigit; at -= 3)
        digits.insert(at, QLatin1Char(','));
    return digits;
}

std::optional<qint64> residentBytes()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> fields = statm.readAll().simplified().split(' ');
    bool ok = false;
    const qint64 pages = fields.value(1).toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return pages * sysconf(_SC_PAGESIZE);
}

// Every object in the tree under the root, the root not counted.
qsizetype objectsUnder(const QObject *root)
{
    qsizetype count = 0;
    for (const QObject *child : root->children())
        count += 1 + objectsUnder(child);
    return count;
}

// The terminal devices that a driver serves: serial hardware, not consoles or pseudo
// terminals.
int serialPortCount()
{
    const QDir ttys(QStringLiteral("/sys/class/tty"));
    int count = 0;
    for (const QString &name : ttys.entryList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
        if (QFileInfo::exists(ttys.filePath(name + QStringLiteral("/device/driver"))))
            ++count;
    }
    return count;
}

int pppStatus()
{
    for (const QNetworkInterface &interface : QNetworkInterface::allInterfaces()) {
        if (interface.name().startsWith(QLatin1String("ppp"))
            && interface.flags().testFlag(QNetworkInterface::IsUp))
            return 1;
    }
    return 0;
}

// qGuiApp would take a bare QCoreApplication (a program without windows) for a GUI one.
int keyboardScript()
{
    const auto *gui = qobject_cast<const QGuiApplication *>(QCoreApplication::instance());
    if (gui && gui->inputMethod())
        return static_cast<int>(gui->inputMethod()->locale().script());
    return static_cast<int>(QLocale::system().script());
}

void addApplication(ProfileText &profile)
{
    const QFileInfo executable(QCoreApplication::applicationFilePath());
    const AppServices *app = App();
    const bool hasMenuBar = app && app->HasMenuBar();
    profile.Section(QStringLiteral("- Application specific"));
    profile.Line(QStringLiteral("Version %1.%2 [ BV : %3, NV : %4, SC : %5 ]")
                     .arg(AppVersion::MajorVersion)
                     .arg(AppVersion::MinorVersion)
                     .arg(AppVersion::BugVersion)
                     .arg(AppVersion::NonReleaseVersion)
                     .arg(AppVersion::StageCode));
    profile.Line(QStringLiteral("Cmd : ") + QCoreApplication::arguments().join(QLatin1Char(' ')));
    profile.Line(QStringLiteral("Executable Display Name : ") + executable.completeBaseName());
    profile.Line(QStringLiteral("Executable Name : ") + executable.fileName());
    profile.Line(QStringLiteral("Executable Path : ") + executable.filePath());
    profile.Line(QStringLiteral("LongVersion : ") + AppVersion::LongVersion());
    profile.Line(QStringLiteral("Short Version : ") + AppVersion::ShortVersion());
    profile.Line(QStringLiteral("PackageInfo : ") + QSysInfo::buildAbi());
    profile.Line(QStringLiteral("Region Code : ")
        + QString::number(static_cast<int>(QLocale::system().territory())));
    profile.Line(QStringLiteral("App Locale : ") + QStringLiteral("EN"));
    profile.Line(
        hasMenuBar ? QStringLiteral("Menu Bar : Defined") : QStringLiteral("Menu Bar : Undefined"));
}

void addRuntime(ProfileText &profile)
{
    profile.Section(QStringLiteral("- Application Runtime"));
    const QCoreApplication *application = QCoreApplication::instance();
    const std::optional<qint64> memory = residentBytes();
    if (!application || !memory) {
        profile.Line(QStringLiteral("Runtime  : Not defined"));
        return;
    }
    const qsizetype objects = objectsUnder(application) + 1;
    profile.Line(QStringLiteral("Object Count: ") + QString::number(objects));
    profile.Line(QStringLiteral("Memory Used: ") + groupedThousands(*memory));
}

void addSystem(ProfileText &profile)
{
    profile.Section(QStringLiteral("- Operating System"));
    profile.Line(QStringLiteral("OS : ") + QSysInfo::prettyProductName());
    profile.Line(QStringLiteral("Runtime Mode : ELF"));
    profile.Line(QStringLiteral("Runtime Mode : Qt %1 (%2)")
                     .arg(QString::fromLatin1(qVersion()), QGuiApplication::platformName()));
    profile.Line(QStringLiteral("Has GUI : Yes"));
    profile.Line(QStringLiteral("Keyboard Script : ") + QString::number(keyboardScript()));
}

void addNetwork(ProfileText &profile)
{
    profile.Section(QStringLiteral("- Network related"));
    profile.Line(QStringLiteral("NIC Count : ")
        + QString::number(QNetworkInterface::allInterfaces().size()));
    profile.Line(QStringLiteral("Serial Count : ") + QString::number(serialPortCount()));
    profile.Line(QStringLiteral("PPP Status : ") + QString::number(pppStatus()));
}

} // namespace

QString FillSystemData()
{
    ProfileText profile;
    addApplication(profile);
    addRuntime(profile);
    addSystem(profile);
    addNetwork(profile);
    // Linux has no such media framework and no system address book.
    profile.Section(QStringLiteral("- Quitcktime"));
    profile.Line(QStringLiteral("QT Access : Failed"));
    profile.Section(QStringLiteral("- OS X specific"));
    profile.Line(QStringLiteral("Has Address Book : No"));
    return profile.Text();
}

} // namespace QVTools
