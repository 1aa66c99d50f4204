#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>

#include "foundation/projectpictures.h"
#include "foundation/qvapppreferences.h"
#include "foundation/qvglobals.h"
#include "foundation/xmldictionary.h"
#include "platform/filelock.h"
#include "platform/folderitem.h"
#include "tests/foundation/describevalue.h"
#include "tests/support/filesizelimit.h"
#include "tests/support/qtprinters.h"
#include "tests/support/recordingprompts.h"
#include "tests/support/unprivilegedrerun.h"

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

QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

QByteArray fileBytes()
{
    return bytesOf(preferencesPath());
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

// A start removes what saves of its preferences that were cut short left beside them (the
// file that a save writes before it takes the file's place, the copy of an unreadable file on
// its way to its kept name); what is kept, and files of other names, stay.
TEST(QVGlobals, AStartRemovesWhatSavesThatWereCutShortLeft)
{
    writePreferencesFile(plistWith("\t<key>numberOfWorkers</key>\n\t<integer>7</integer>"));
    const QString base = QStringLiteral("com.quorvel.Harrowin.plist");
    const QStringList cutShort
        = { base + ".Ab12Cd", base + ".keeping-xY3z9Q", base + ".keeping-xY3z9Q.q1W2e3" };
    const QStringList kept = { base + ".bad", base + ".bad-2", base + ".old-copy", base + ".Ab12C",
        "other.plist.Ab12Cd" };
    QDir folder(configFolder());
    for (const QString &name : cutShort + kept)
        ASSERT_TRUE(QFile(folder.filePath(name)).open(QIODevice::WriteOnly)) << name.toStdString();

    ASSERT_TRUE(QVGlobals::Init());
    EXPECT_EQ(QVGlobals::GetPreferences()->NumberOfWorkers(), 7);
    QStringList expected = kept + QStringList { base, base + ".lock" };
    expected.sort();
    EXPECT_EQ(folder.entryList(QDir::Files | QDir::Hidden), expected);
}

// Another program has the preferences: this one tells which file, and ends without reading,
// writing or removing anything there (a save of the other one may be under way). A file lock
// of its own stands for the other program, since a lock of this program would be shared.
TEST(QVGlobals, PreferencesThatAnotherProgramUsesAreToldAndLeftAlone)
{
    writePreferencesFile(plistWith("\t<key>numberOfWorkers</key>\n\t<integer>7</integer>"));
    const QString saving = preferencesPath() + ".Ab12Cd";
    ASSERT_TRUE(QFile(saving).open(QIODevice::WriteOnly));
    const QByteArray before = fileBytes();
    const FileLock otherProgram(preferencesPath() + ".lock", FileLock::Opening::Any);
    ASSERT_EQ(otherProgram.Result(), FileLock::Outcome::Held);

    RecordingPrompts prompts;
    EXPECT_FALSE(QVGlobals::Init());
    EXPECT_EQ(QVGlobals::GetPreferences(), nullptr);
    EXPECT_EQ(prompts.log,
        QStringList({ "MsgBox: " + QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                + " is already running with the preferences file\n\n" + preferencesPath()
                + "\n\nOnly one program at a time can use it. Please go on in the one that is "
                  "running; nothing has been changed.\n\nThe application will quit now.",
            "Quit: 1" }));
    EXPECT_EQ(fileBytes(), before);
    EXPECT_TRUE(QFile::exists(saving));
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
        // What could not be read is kept beside, for whoever wants it back.
        EXPECT_EQ(bytesOf(preferencesPath() + ".bad"), c.content);
        ASSERT_TRUE(QFile::remove(preferencesPath() + ".bad"));
    }
}

// A second file that cannot be read is kept beside the first, which stays as it was; and a
// file once kept is not kept again when the next change finds it still standing there.
TEST(QVAppPreferences, KeepsEveryFileItCannotReadUnderANameOfItsOwn)
{
    const QByteArray first = "numberOfWorkers=10\n";
    const QByteArray second = "<plist version=\"1.0\"><array/></plist>";
    writePreferencesFile(first);
    QVAppPreferences { };
    writePreferencesFile(second);
    QVAppPreferences preferences;
    preferences.SetProperty("probe", "set");
    EXPECT_EQ(bytesOf(preferencesPath() + ".bad"), first);
    EXPECT_EQ(bytesOf(preferencesPath() + ".bad-2"), second);
    EXPECT_EQ(QDir(configFolder()).entryList(QDir::Files),
        QStringList({ "com.quorvel.Harrowin.plist", "com.quorvel.Harrowin.plist.bad",
            "com.quorvel.Harrowin.plist.bad-2" }));
}

// A disk with room for the copy of the unreadable file but not for the new file: the file
// stays, unread, and each change tries to save again; it is kept once, not at every change.
TEST(QVAppPreferences, AFileKeptOnceIsNotKeptAgainWhileSavesFail)
{
    writePreferencesFile("numberOfWorkers=10\n");
    {
        const testsupport::FileSizeLimit limit(100);
        QVAppPreferences preferences;
        for (int change = 0; change < 3; ++change)
            preferences.SetProperty("probe", change);
    }
    EXPECT_EQ(QDir(configFolder()).entryList(QDir::Files),
        QStringList({ "com.quorvel.Harrowin.plist", "com.quorvel.Harrowin.plist.bad" }));
    EXPECT_EQ(fileBytes(), "numberOfWorkers=10\n");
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

// Each setting reads as its own kind whatever kind the file holds it in (a row of an earlier
// preferences window stored a double, an editor may leave text), and is written as its kind.
TEST(QVAppPreferences, EachSettingReadsAndWritesAsItsKind)
{
    struct Case
    {
        const char *entry;
        std::int32_t workers;
        bool fast;
    };
    const Case cases[] = {
        { "<key>numberOfWorkers</key><integer>10</integer>", 10, false },
        { "<key>numberOfWorkers</key><real>30.0</real>", 30, false },
        { "<key>numberOfWorkers</key><string>5</string>", 5, false },
        { "<key>numberOfWorkers</key><string>many</string>", 0, false },
        { "<key>fastScrollThumbnail</key><true/>", 20, true },
        { "<key>fastScrollThumbnail</key><string>true</string>", 20, true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        writePreferencesFile(plistWith(c.entry));
        const QVAppPreferences preferences;
        EXPECT_EQ(preferences.NumberOfWorkers(), c.workers);
        EXPECT_EQ(preferences.FastScrollThumbnail(), c.fast);
        EXPECT_FALSE(preferences.EnableUpdateCheck());
        EXPECT_EQ(preferences.LocalDownloadFolder(), "");
    }

    ASSERT_TRUE(QFile::remove(preferencesPath()));
    QVAppPreferences preferences;
    preferences.SetNumberOfWorkers(10);
    preferences.SetEnableUpdateCheck(true);
    preferences.SetFastScrollThumbnail(true);
    preferences.SetLocalDownloadFolder("L2hvbWU=");
    EXPECT_EQ(preferences.WindowPosition("sallowManager"), "");
    preferences.SetWindowPosition("sallowManager", "120,84");
    EXPECT_EQ(fileContent(),
        R"({"enableUpdateCheck": true, "localDownloadFolder": "L2hvbWU=", "numberOfWorkers": 10, )"
        R"("fastScrollThumbnail": true, "winPrefixsallowManager": "120,84"})");
    EXPECT_EQ(preferences.WindowPosition("sallowManager"), "120,84");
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

namespace {

// Counts the reads of the files of a folder: each open for reading that is closed again.
class ReadCounter final
{
public:
    explicit ReadCounter(const QString &folder)
        : myQueue(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        EXPECT_GE(myQueue, 0);
        EXPECT_GE(inotify_add_watch(myQueue, QFile::encodeName(folder), IN_CLOSE_NOWRITE), 0);
    }
    ~ReadCounter() { ::close(myQueue); }
    Q_DISABLE_COPY_MOVE(ReadCounter)

    // The reads of the file since the last call.
    int readsOf(const QString &name)
    {
        int reads = 0;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = ::read(myQueue, buffer, sizeof buffer)) > 0;) {
            for (ssize_t at = 0; at < n;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if (event->len > 0 && QFile::decodeName(event->name) == name)
                    ++reads;
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return reads;
    }

private:
    int myQueue;
};

} // namespace

// The file is read at start and then only after another program changed it, however often
// the settings change: every change still takes over what the other program wrote.
TEST(QVAppPreferences, ReadsTheFileOnlyWhenItChangedSinceTheLastReadOrWrite)
{
    const QString name = QStringLiteral("com.quorvel.Harrowin.plist");
    writePreferencesFile(plistWith("\t<key>numberOfWorkers</key>\n\t<integer>10</integer>"));
    ReadCounter reads(configFolder());
    QVAppPreferences preferences; // adds three defaults to a file that has one
    EXPECT_EQ(reads.readsOf(name), 1);

    for (std::int32_t i = 0; i < 5; ++i) {
        preferences.SetProperty("counter", i);
        preferences.SetDefaultProperty("numberOfWorkers", std::int32_t { 5 });
        EXPECT_TRUE(preferences.HasProperty("counter"));
    }
    preferences.ResetDefaults();
    EXPECT_EQ(reads.readsOf(name), 0);

    writePreferencesFile(plistWith("\t<key>other</key>\n\t<string>theirs</string>"));
    preferences.SetProperty("mine", true);
    preferences.SetProperty("mine", false);
    EXPECT_EQ(reads.readsOf(name), 1);
    EXPECT_EQ(preferences.GetProperty("other"), Value("theirs"));
    EXPECT_EQ(fileContent(),
        QString(
            R"({"numberOfWorkers": 20, "enableUpdateCheck": false, "localDownloadFolder": "", )"
            R"("fastScrollThumbnail": false, "counter": 4, "other": "theirs", "mine": false})"));
}

namespace {

struct ProbeRun
{
    bool finished = false;
    int exitCode = -1;
    QByteArray output;
};

// The store made in a child process on the given configuration folder. A child that hangs is
// stopped after a time far beyond what a start needs; one that floods its memory is stopped
// by the sanitizer's limit.
ProbeRun runProbe(const QString &configHome)
{
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_CONFIG_HOME", configHome);
    environment.insert("ASAN_OPTIONS",
        environment.value("ASAN_OPTIONS") + QStringLiteral(":hard_rss_limit_mb=1024"));
    probe.setProcessEnvironment(environment);
    probe.start(PREFERENCES_PROBE, {});
    ProbeRun run;
    run.finished = probe.waitForStarted(30000) && probe.waitForFinished(30000);
    if (!run.finished) {
        probe.kill();
        probe.waitForFinished(10000);
    }
    run.exitCode = probe.exitCode();
    run.output = probe.readAllStandardOutput();
    return run;
}

} // namespace

// A pipe or a link to one, where the file should be, would block the start for ever; a huge
// file would take as much memory. Neither is read: the store starts with the defaults. A pipe
// is left as it is, and the store works from memory; the huge file is kept beside and
// replaced.
TEST(QVAppPreferences, NeverReadsAPipeOrAFileOverSixteenMegabytes)
{
    struct Case
    {
        const char *name;
        std::function<void(const QString &path)> make;
        bool replaced;
    };
    constexpr qint64 huge = XMLDictionary::MaximumFileBytes + 1;
    const Case cases[] = {
        { "pipe",
            [](const QString &path) { ASSERT_EQ(::mkfifo(QFile::encodeName(path), 0600), 0); },
            false },
        { "link to a pipe",
            [](const QString &path) {
                ASSERT_EQ(::mkfifo(QFile::encodeName(path + ".fifo"), 0600), 0);
                ASSERT_TRUE(QFile::link(path + ".fifo", path));
            },
            false },
        { "over 16 MB",
            [](const QString &path) {
                QFile file(path);
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
                ASSERT_TRUE(file.resize(huge));
            },
            true },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir home;
        ASSERT_TRUE(QDir(home.path()).mkpath("folder"));
        const QString path = home.path() + "/folder/com.quorvel.Harrowin.plist";
        c.make(path);
        const ProbeRun run = runProbe(home.path() + "/folder");
        ASSERT_TRUE(run.finished) << "the store hung or was stopped";
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.output, "numberOfWorkers=20 probe=set\n");
        const QFileInfo standing(path);
        if (c.replaced) {
            EXPECT_EQ(QFileInfo(path + ".bad").size(), huge);
            Dictionary written;
            ASSERT_TRUE(XMLDictionary::LoadXML(written, FolderItem(path)));
            EXPECT_EQ(written.Lookup("probe", Value()), Value("set"));
        } else {
            struct stat status
            {
            };
            ASSERT_EQ(::stat(QFile::encodeName(path), &status), 0);
            EXPECT_TRUE(S_ISFIFO(status.st_mode));
            EXPECT_FALSE(QFileInfo::exists(path + ".bad"));
        }
    }
}

// Another program's property-list reader takes the whole file, dates included.
TEST(QVAppPreferences, AnIndependentPropertyListReaderReadsTheFile)
{
    const QString python = QStandardPaths::findExecutable("python3");
    if (python.isEmpty())
        GTEST_SKIP() << "no python3 here to read the file with plistlib";
    QVAppPreferences preferences;
    preferences.SetProperty(
        "a date", QDateTime(QDate(2020, 5, 17), QTime(13, 45, 7, 250), Qt::UTC));
    preferences.SetProperty(
        "b date elsewhere", QDateTime(QDate(2020, 5, 17), QTime(13, 45, 7), QTimeZone(2 * 3600)));
    preferences.SetProperty("c real", 0.5);
    preferences.SetProperty("d text", QString::fromUtf8("A&B <c> \xC3\xA9\r\n"));

    QProcess reader;
    reader.start(python,
        { "-c",
            "import plistlib, sys\n"
            "with open(sys.argv[1], 'rb') as f:\n"
            "    for key, value in sorted(plistlib.load(f).items()):\n"
            "        print(key, ascii(value))\n",
            preferencesPath() });
    ASSERT_TRUE(reader.waitForFinished(30000));
    EXPECT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    EXPECT_EQ(QString::fromLatin1(reader.readAllStandardOutput()).split('\n'),
        QStringList({ "a date datetime.datetime(2020, 5, 17, 13, 45, 7)",
            "b date elsewhere datetime.datetime(2020, 5, 17, 11, 45, 7)", "c real 0.5",
            "d text 'A&B <c> \\xe9\\r\\n'", "enableUpdateCheck False", "fastScrollThumbnail False",
            "localDownloadFolder ''", "numberOfWorkers 20", "" }));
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
    if (testsupport::RerunUnprivilegedWhenRoot())
        return;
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
