#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "tests/support/nobodystage.h"

namespace {

const QString windowBuilt = QStringLiteral("window built");

struct ProbeRun
{
    int exitCode = -1;
    QString output;
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
};

using Settings = QList<std::pair<QString, QString>>;

// Runs the probe on the database folder, with further settings in its environment. A
// write protection stops no write of root, so as root the probe runs as the user nobody,
// with the cipher plug-in that it loads from its own folder.
ProbeRun runProbe(const QString &databaseFolder, const QStringList &arguments = {},
    bool unprivileged = false, const Settings &settings = {})
{
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HARROWIN_DATABASE_FOLDER"), databaseFolder);
    for (const auto &[name, value] : settings)
        environment.insert(name, value);
    probe.setProcessEnvironment(environment);
    probe.setProcessChannelMode(QProcess::MergedChannels);
    QString program = QStringLiteral(LINKSTOREPROBE);
    std::optional<testsupport::NobodyStage> stage;
    if (unprivileged && geteuid() == 0) {
        stage.emplace();
        program = stage->Reachable(program,
            { QDir(QCoreApplication::applicationDirPath())
                    .absoluteFilePath(QStringLiteral("libcipherplug.so")) });
        stage->Prepare(probe);
    }
    probe.start(program, arguments);
    EXPECT_TRUE(probe.waitForFinished(30000));
    return { probe.exitCode(), QString::fromUtf8(probe.readAll()), probe.exitStatus() };
}

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class LinkStoreProbe : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // The folder as the unprivileged probe finds it: open to all, or read-only.
    void setFolderMode(mode_t mode) { ASSERT_EQ(chmod(QFile::encodeName(folder.path()), mode), 0); }
    QString database() const { return folder.filePath(QStringLiteral("Links.qvHR")); }

    // A failure told with its message that ends the program before the window is built.
    void expectFatal(const ProbeRun &run, const QString &message)
    {
        EXPECT_NE(run.exitCode, testsupport::NobodyStage::cannotBecomeNobody)
            << "cannot run the probe as the user nobody";
        EXPECT_EQ(run.exitStatus, QProcess::NormalExit);
        EXPECT_EQ(run.exitCode, 1) << run.output.toStdString();
        EXPECT_TRUE(run.output.contains(message)) << run.output.toStdString();
        EXPECT_FALSE(run.output.contains(windowBuilt)) << run.output.toStdString();
    }

    QTemporaryDir folder;
};

} // namespace

TEST_F(LinkStoreProbe, OpensTheLinkStoreInAWriteableFolder)
{
    const ProbeRun first = runProbe(folder.path());
    EXPECT_EQ(first.exitCode, 0) << first.output.toStdString();
    EXPECT_TRUE(first.output.contains("created a new default database"))
        << first.output.toStdString();
    EXPECT_TRUE(first.output.contains("window built with 11 links")) << first.output.toStdString();
}

// A crash or power cut while the first start makes the database leaves no file under its
// name, so the next start makes it whole.
TEST_F(LinkStoreProbe, AStartKilledWhileCreatingTheDatabaseLeavesItToTheNext)
{
    for (const char *insert : { "1", "6", "11" }) {
        SCOPED_TRACE(insert);
        const ProbeRun killed = runProbe(folder.path(), {}, false,
            { { QStringLiteral("LINKSTOREPROBE_KILL_AT_INSERT"), QString::fromLatin1(insert) } });
        EXPECT_EQ(killed.exitStatus, QProcess::CrashExit) << killed.output.toStdString();
        EXPECT_FALSE(QFile::exists(database()));
        EXPECT_FALSE(QFile::exists(database() + "-journal"));
    }
    const ProbeRun next = runProbe(folder.path());
    EXPECT_EQ(next.exitCode, 0) << next.output.toStdString();
    EXPECT_TRUE(next.output.contains("created a new default database"))
        << next.output.toStdString();
    EXPECT_TRUE(next.output.contains("window built with 11 links")) << next.output.toStdString();
    // What the killed starts left is gone with them.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files),
        QStringList({ "Links.qvHR", "Links.qvHR.lock" }));
}

// Another password would show its links scrambled, and one edit would store a value
// that neither password reads.
TEST_F(LinkStoreProbe, ADatabaseOfAnotherPasswordIsRefusedUnchanged)
{
    ASSERT_EQ(runProbe(folder.path()).exitCode, 0);
    const QByteArray stored = contentsOf(database());
    const QDateTime modified = QFileInfo(database()).lastModified();

    const ProbeRun refused = runProbe(folder.path(), {}, false,
        { { QStringLiteral("HARROWIN_LINKSTORE_PASSWORD"), QStringLiteral("another password") } });
    expectFatal(refused, QStringLiteral("The link database does not match the password."));
    EXPECT_TRUE(refused.output.contains("HARROWIN_LINKSTORE_PASSWORD"));
    EXPECT_TRUE(refused.output.contains(database()));
    EXPECT_EQ(contentsOf(database()), stored);
    EXPECT_EQ(QFileInfo(database()).lastModified(), modified);

    const ProbeRun again = runProbe(folder.path());
    EXPECT_EQ(again.exitCode, 0) << again.output.toStdString();
    EXPECT_TRUE(again.output.contains("window built with 11 links")) << again.output.toStdString();
}

TEST_F(LinkStoreProbe, AWriteProtectedFolderOrFileEndsTheProgram)
{
    const QString message = QStringLiteral("write protected");
    setFolderMode(0555);
    expectFatal(runProbe(folder.path(), {}, true), message);
    EXPECT_FALSE(QFile::exists(database()));

    setFolderMode(0700);
    ASSERT_EQ(runProbe(folder.path()).exitCode, 0);
    setFolderMode(0777);
    ASSERT_TRUE(
        QFile::setPermissions(database(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    expectFatal(runProbe(folder.path(), {}, true), message);
}

TEST_F(LinkStoreProbe, ADatabaseThatCannotBeOpenedOrMadeEndsTheProgram)
{
    QFile notADatabase(database());
    ASSERT_TRUE(notADatabase.open(QIODevice::WriteOnly));
    notADatabase.write(QByteArray("These are not the links you are looking for.\n").repeated(40));
    notADatabase.close();
    // The message names the file and the engine's reason.
    expectFatal(runProbe(folder.path()),
        QStringLiteral("Failed to open the link database\n\n") + database()
            + QStringLiteral("\n\nfile is not a database"));

    const ProbeRun missingFolder = runProbe(folder.filePath(QStringLiteral("missing")));
    expectFatal(missingFolder, QStringLiteral("can't locate its ownfolder [E-1003]"));
    EXPECT_TRUE(missingFolder.output.contains("Failed to open the link database"));
}

TEST_F(LinkStoreProbe, AMissingOrIncompleteCipherPluginEndsTheProgramWithoutWriting)
{
    QTemporaryDir empty;
    ASSERT_TRUE(empty.isValid());
    const QString partial
        = QDir(QCoreApplication::applicationDirPath()).absoluteFilePath("partialcipherplug");
    for (const QString &plugins : { empty.path(), partial }) {
        SCOPED_TRACE(plugins.toStdString());
        expectFatal(runProbe(folder.path(), { plugins }),
            QStringLiteral("the cipher plug-in cipherplug, which keeps the stored links "
                           "enciphered, is missing or incomplete"));
        EXPECT_FALSE(QFile::exists(database()));
    }
}
