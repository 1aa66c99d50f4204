#include "tests/support/unprivilegedrerun.h"

#include <grp.h>
#include <unistd.h>

#include <cstdio>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace testsupport {
namespace {

constexpr uid_t nobody = 65534;
constexpr gid_t nogroup = 65534;
// The exit code of a child that could not become nobody, or could not reach its program.
constexpr int cannotDropRoot = 97;

// The program as the child runs it: the test program itself when nobody can reach it,
// otherwise a copy in the stage folder.
QString reachableProgram(const QString &stage)
{
    const QString program = QCoreApplication::applicationFilePath();
    QProcess probe;
    probe.setProgram(QStringLiteral("/bin/true"));
    probe.setChildProcessModifier([path = QFile::encodeName(program)] {
        if (setgroups(0, nullptr) != 0 || setgid(nogroup) != 0 || setuid(nobody) != 0
            || access(path.constData(), X_OK) != 0)
            _exit(cannotDropRoot);
    });
    probe.start();
    if (probe.waitForFinished(10000) && probe.exitCode() == 0)
        return program;
    const QString copy = QDir(stage).filePath(QFileInfo(program).fileName());
    QFile::copy(program, copy);
    return copy;
}

// LeakSanitizer stops a program whose suppressions file it cannot read: the child reads a
// copy in the stage folder.
QString childSanitizerOptions(const QString &stage)
{
    QString options = qEnvironmentVariable("LSAN_OPTIONS");
    static const QRegularExpression suppressions(QStringLiteral("suppressions=([^:]+)"));
    const QRegularExpressionMatch match = suppressions.match(options);
    if (!match.hasMatch())
        return options;
    const QString copy = QDir(stage).filePath(QStringLiteral("lsan.supp"));
    QFile::copy(match.captured(1), copy);
    return options.replace(match.capturedStart(1), match.capturedLength(1), copy);
}

} // namespace

bool RerunUnprivilegedWhenRoot()
{
    if (geteuid() != 0)
        return false;
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    // In /tmp, which every user reaches, whatever TMPDIR names.
    QTemporaryDir stage(QStringLiteral("/tmp/harrowin-unprivileged-XXXXXX"));
    const QString childTemp = stage.filePath(QStringLiteral("tmp"));
    const bool staged = stage.isValid()
        && QFile::setPermissions(stage.path(),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                | QFile::ExeOther)
        && QDir().mkdir(childTemp)
        && chown(QFile::encodeName(childTemp).constData(), nobody, nogroup) == 0;
    EXPECT_TRUE(staged) << "cannot make a temporary folder for the user nobody";
    if (!staged)
        return true;

    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), childTemp);
    environment.insert(QStringLiteral("HOME"), childTemp);
    environment.insert(QStringLiteral("LSAN_OPTIONS"), childSanitizerOptions(stage.path()));
    child.setProcessEnvironment(environment);
    child.setWorkingDirectory(childTemp);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.setChildProcessModifier([] {
        if (setgroups(0, nullptr) != 0 || setgid(nogroup) != 0 || setuid(nobody) != 0)
            _exit(cannotDropRoot);
    });
    child.start(reachableProgram(stage.path()),
        { QStringLiteral("--gtest_filter=%1.%2")
                .arg(QLatin1String(test->test_suite_name()), QLatin1String(test->name())) });
    EXPECT_TRUE(child.waitForFinished(60000)) << "the run as nobody did not end";
    const QString output = QString::fromUtf8(child.readAll());
    // Shown under the test's own output; a skip of the child's must not read as this test's
    // skip, which would hide that it failed.
    std::fputs(qPrintable(QStringLiteral("--- run as the user nobody:\n")
                   + QString(output).replace(QLatin1String("SKIPPED"), QLatin1String("skipped"))),
        stdout);
    EXPECT_NE(child.exitCode(), cannotDropRoot) << "cannot run as the user nobody";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test.")))
        << "the test did not pass as the user nobody";
    return true;
}

} // namespace testsupport
