#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "foundation/projectpictures.h"
#include "foundation/qvapppreferences.h"
#include "foundation/qvglobals.h"
#include "foundation/xmldictionary.h"
#include "platform/folderitem.h"
#include "tests/foundation/describevalue.h"
#include "tests/support/qtprinters.h"

namespace {

const QByteArray firstStartFile = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                  "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
                                  "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
                                  "<plist version=\"1.0\">\n"
                                  "<dict>\n"
                                  "\t<key>enableUpdateCheck</key>\n"
                                  "\t<false/>\n"
                                  "\t<key>localDownloadFolder</key>\n"
                                  "\t<string></string>\n"
                                  "\t<key>numberOfWorkers</key>\n"
                                  "\t<integer>20</integer>\n"
                                  "\t<key>fastScrollThumbnail</key>\n"
                                  "\t<false/>\n"
                                  "</dict>\n"
                                  "</plist>\n";

// The test main points XDG_CONFIG_HOME at a fresh folder of this process, not yet made.
QString configFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString preferencesPath()
{
    return configFolder() + QStringLiteral("/com.quorvel.Harrowin.plist");
}

QByteArray fileBytes()
{
    QFile file(preferencesPath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

void writePreferencesFile(const QByteArray &bytes)
{
    ASSERT_TRUE(QDir().mkpath(configFolder()));
    QFile file(preferencesPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QString fileContent()
{
    Dictionary d;
    if (!XMLDictionary::LoadXML(d, FolderItem(preferencesPath())))
        return QStringLiteral("(refused)");
    return describeObject(&d);
}

QByteArray plistWith(const QByteArray &entries)
{
    return firstStartFile.left(firstStartFile.indexOf("<dict>\n") + 7) + entries
        + "\n</dict>\n</plist>\n";
}

} // namespace

TEST(QVGlobals, FirstStartWritesTheDefaultsFile)
{
    EXPECT_EQ(QVGlobals::GetPreferences(), nullptr);
    ASSERT_FALSE(QFileInfo::exists(configFolder()));
    QVGlobals::Init();
    ASSERT_NE(QVGlobals::GetPreferences(), nullptr);
    EXPECT_EQ(fileBytes(), firstStartFile);
    const Value workers = QVGlobals::GetPreferences()->GetProperty("numberOfWorkers");
    EXPECT_EQ(workers.kind(), Value::Kind::Integer);
    EXPECT_EQ(workers.IntegerValue(), 20);
    EXPECT_EQ(QVGlobals::GetPreferences()->GetProperty("never set"), Value("-not found-"));
}

// Every file the store cannot read is replaced by one that holds the defaults and reads again.
TEST(QVAppPreferences, StartsWithDefaultsFromAFileItCannotRead)
{
    struct Case
    {
        const char *name;
        QByteArray content;
    };
    const Case cases[] = {
        { "empty", "" },
        { "truncated", firstStartFile.left(firstStartFile.size() / 2) },
        { "not XML", "numberOfWorkers=10\n" },
        { "unknown version",
            plistWith("<key>numberOfWorkers</key><integer>10</integer>")
                .replace("1.0\">", "1.1\">") },
        { "array at the top", "<plist version=\"1.0\"><array/></plist>" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        writePreferencesFile(c.content);
        QVAppPreferences preferences;
        EXPECT_EQ(fileBytes(), firstStartFile);
        EXPECT_EQ(preferences.GetProperty("numberOfWorkers"), Value(std::int32_t { 20 }));
    }
}

TEST(QVAppPreferences, KeepsStoredValuesAndUnknownKeysThroughEverySave)
{
    writePreferencesFile(
        plistWith("\t<key>numberOfWorkers</key>\n\t<integer>10</integer>\n"
                  "\t<key>other</key>\n\t<dict><key>a</key><data>AAE=</data></dict>"));
    QVAppPreferences preferences;
    EXPECT_EQ(preferences.GetProperty("numberOfWorkers"), Value(std::int32_t { 10 }));
    const QString kept
        = R"({"numberOfWorkers": 10, "other": {"a": data(0001)}, "enableUpdateCheck": false, )"
          R"("localDownloadFolder": "", "fastScrollThumbnail": false})";
    EXPECT_EQ(fileContent(), kept);

    preferences.SetProperty("enableUpdateCheck", true);
    preferences.ResetDefaults();
    EXPECT_EQ(preferences.GetProperty("numberOfWorkers"), Value(std::int32_t { 20 }));
    EXPECT_EQ(preferences.GetProperty("enableUpdateCheck"), Value(false));
    EXPECT_EQ(fileContent(), QString(kept).replace("10", "20"));
}

TEST(QVAppPreferences, TakesOverChangesMadeToTheFileAtTheNextRead)
{
    QVAppPreferences preferences;
    preferences.SetProperty("mine", "1");
    // Another program removes "mine" and changes a default.
    writePreferencesFile(plistWith("\t<key>numberOfWorkers</key>\n\t<integer>7</integer>"));
    EXPECT_EQ(preferences.GetProperty("numberOfWorkers"), Value(std::int32_t { 20 }));
    EXPECT_TRUE(preferences.HasProperty("mine"));
    EXPECT_EQ(preferences.GetProperty("numberOfWorkers"), Value(std::int32_t { 7 }));

    preferences.SetProperty("other", 2.5);
    EXPECT_EQ(fileContent(),
        R"({"enableUpdateCheck": false, "localDownloadFolder": "", "numberOfWorkers": 7, )"
        R"("fastScrollThumbnail": false, "mine": "1", "other": 2.5d})");
}

TEST(QVAppPreferences, SetDefaultPropertyLeavesAPresentKeyAndTheFileAlone)
{
    QVAppPreferences preferences;
    const QByteArray before = fileBytes();
    preferences.SetDefaultProperty("numberOfWorkers", "5");
    EXPECT_EQ(preferences.GetProperty("numberOfWorkers"), Value(std::int32_t { 20 }));
    EXPECT_EQ(fileBytes(), before);
}

// A folder where the file should be cannot be replaced: the store works from memory.
TEST(QVAppPreferences, WorksFromMemoryWhenTheFileIsAFolder)
{
    ASSERT_TRUE(QDir().mkpath(preferencesPath()));
    QVAppPreferences preferences;
    EXPECT_EQ(preferences.GetProperty("numberOfWorkers"), Value(std::int32_t { 20 }));
    EXPECT_FALSE(preferences.Save());
    preferences.SetProperty("numberOfWorkers", std::int32_t { 5 });
    EXPECT_EQ(preferences.GetProperty("numberOfWorkers"), Value(std::int32_t { 5 }));
    EXPECT_TRUE(QFileInfo(preferencesPath()).isDir());
    EXPECT_EQ(
        QDir(configFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList { "com.quorvel.Harrowin.plist" });
}

TEST(QVAppPreferences, AFailedSaveKeepsTheOldFile)
{
    QVAppPreferences preferences;
    ASSERT_TRUE(QFile::setPermissions(configFolder(), QFile::ReadOwner | QFile::ExeOwner));
    const bool saved = preferences.Save();
    if (saved) {
        QFile::setPermissions(
            configFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        GTEST_SKIP() << "running as root: permissions do not stop writing";
    }
    preferences.SetProperty("numberOfWorkers", std::int32_t { 5 });
    QFile::setPermissions(configFolder(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(preferences.GetProperty("numberOfWorkers"), Value(std::int32_t { 5 }));
    EXPECT_EQ(fileBytes(), firstStartFile);
}

TEST(QVGlobals, GetAppLogoIsANewPictureWithTheMaskAsTransparency)
{
    QImage logo = QVGlobals::GetAppLogo();
    const QImage other = QVGlobals::GetAppLogo();
    ASSERT_EQ(logo.size(), QSize(100, 100));
    EXPECT_TRUE(logo.hasAlphaChannel());
    EXPECT_EQ(qAlpha(logo.pixel(0, 0)), 0); // the mask is white in the corner
    EXPECT_EQ(qAlpha(logo.pixel(50, 50)), 255); // and black in the middle
    EXPECT_EQ(logo.pixel(50, 50) | 0xFF000000u,
        ProjectPictures::Harrowinicon().pixel(64, 64) | 0xFF000000u);
    logo.fill(Qt::red);
    EXPECT_NE(other.pixel(50, 50), logo.pixel(50, 50));
}
