#include <QCoreApplication>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include "foundation/appservices.h"
#include "foundation/appversion.h"
#include "foundation/qvsystemprofile.h"
#include "tests/support/qtprinters.h"

namespace {

// Every line of the profile, as a pattern that the whole line must match.
QStringList expectedLines()
{
    const QString version = QStringLiteral("Version %1\\.%2 \\[ BV : %3, NV : %4, SC : %5 \\]")
                                .arg(AppVersion::MajorVersion)
                                .arg(AppVersion::MinorVersion)
                                .arg(AppVersion::BugVersion)
                                .arg(AppVersion::NonReleaseVersion)
                                .arg(AppVersion::StageCode);
    return {
        "",
        "- Application specific",
        "",
        version,
        "Cmd : .+",
        "Executable Display Name : .+",
        "Executable Name : .+",
        "Executable Path : /.+",
        "LongVersion : " + QRegularExpression::escape(AppVersion::LongVersion()),
        "Short Version : " + QRegularExpression::escape(AppVersion::ShortVersion()),
        "PackageInfo : .+",
        "Region Code : -?\\d+",
        "App Locale : EN",
        "Menu Bar : Undefined",
        "",
        "- Application Runtime",
        "",
        "Object Count: [1-9]\\d*",
        "Memory Used: [1-9]\\d{0,2}(,\\d{3})*",
        "",
        "- Operating System",
        "",
        "OS : .+",
        "Runtime Mode : ELF",
        // The platform of the windows; a test program of the engine has none.
        "Runtime Mode : Qt 6\\.\\d+\\.\\d+ \\([a-z]*\\)",
        "Has GUI : Yes",
        "Keyboard Script : -?\\d+",
        "",
        "- Network related",
        "",
        "NIC Count : \\d+",
        "Serial Count : \\d+",
        "PPP Status : [01]",
        "",
        "- Quitcktime",
        "",
        "QT Access : Failed",
        "",
        "- OS X specific",
        "",
        "Has Address Book : No",
        "",
    };
}

} // namespace

TEST(SystemProfile, HasItsSixSectionsWithTheirLabelsInOrder)
{
    const QString profile = QVTools::FillSystemData();
    const QStringList lines = profile.split(QLatin1Char('\n'));
    const QStringList patterns = expectedLines();
    ASSERT_EQ(lines.size(), patterns.size()) << profile.toStdString();
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QRegularExpression pattern(QRegularExpression::anchoredPattern(patterns.at(i)));
        EXPECT_TRUE(pattern.match(lines.at(i)).hasMatch())
            << "line " << i << ": \"" << lines.at(i).toStdString() << '"';
    }
    EXPECT_TRUE(
        profile.contains("\nExecutable Path : " + QCoreApplication::applicationFilePath() + "\n"));
}

TEST(SystemProfile, NamesTheMenuBarOnceTheApplicationHasOne)
{
    struct App final : AppServices
    {
        QString ApplicationName() const override { return {}; }
        LinkSharing *myGorvinNet() const override { return nullptr; }
        ActivityGrid *theWorkWindow() const override { return nullptr; }
        void SetWorkWindow(QObject *) override { }
        bool HasMenuBar() const override { return hasMenuBar; }
        bool hasMenuBar = false;
    } app;
    RegisterApp(&app);
    EXPECT_TRUE(QVTools::FillSystemData().contains("\nMenu Bar : Undefined\n"));
    app.hasMenuBar = true;
    const QString profile = QVTools::FillSystemData();
    RegisterApp(nullptr);
    EXPECT_TRUE(profile.contains("\nMenu Bar : Defined\n"));
    EXPECT_FALSE(profile.contains("Undefined"));
}
