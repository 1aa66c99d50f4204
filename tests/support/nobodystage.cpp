/*
 * Runs a child process as an unprivileged user from a folder in /tmp. Reachable first probes with
 * a real child whether that user can execute a program, and copies it into the folder only when
 * the probe fails. Prepare then gives a process its environment, its working directory and the
 * change of user, which takes place in the child between fork and exec. The constructor has to
 * succeed first, since both rely on the folders it makes.
 */
#include "tests/support/nobodystage.h"

#include <grp.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace testsupport {
namespace {

constexpr uid_t nobody = 65534;
constexpr gid_t nogroup = 65534;

void becomeNobody()
{
    // The order matters: once setuid has given up root, the process may no longer change its
    // groups. Root's supplementary groups go too, or the child would keep their access. _exit
    // skips the exit handlers and stdio buffers inherited from the test program.
    if (setgroups(0, nullptr) != 0 || setgid(nogroup) != 0 || setuid(nobody) != 0)
        _exit(NobodyStage::cannotBecomeNobody);
}

bool nobodyReaches(const QString &program)
{
    QProcess probe;
    // The name is encoded before the fork, so the child makes only system calls. access() checks
    // the real user, which setuid changes as well when root calls it.
    probe.setChildProcessModifier([path = QFile::encodeName(program)] {
        becomeNobody();
        if (access(path.constData(), X_OK) != 0)
            _exit(NobodyStage::cannotBecomeNobody);
    });
    probe.start(QStringLiteral("/bin/true"), {});
    return probe.waitForFinished(10000) && probe.exitStatus() == QProcess::NormalExit
        && probe.exitCode() == 0;
}

} // namespace

NobodyStage::NobodyStage()
    : myFolder(QStringLiteral("/tmp/harrowin-nobody-XXXXXX"))
    , myTemp(myFolder.filePath(QStringLiteral("tmp")))
{
    // Each step needs the one before. QTemporaryDir makes its folder for the owner alone, so
    // others get read and search rights here, but no write right: nobody can write only in the tmp
    // folder inside.
    myValid = myFolder.isValid()
        && QFile::setPermissions(myFolder.path(),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
                | QFile::ExeOther)
        && QDir().mkdir(myTemp)
        && chown(QFile::encodeName(myTemp).constData(), nobody, nogroup) == 0;
    EXPECT_TRUE(myValid) << "cannot make a folder for the user nobody in /tmp";
}

QString NobodyStage::Reachable(const QString &program, const QStringList &besides)
{
    if (nobodyReaches(program))
        return program;
    for (const QString &file : besides)
        copyIntoStage(file);
    return copyIntoStage(program);
}

void NobodyStage::Prepare(QProcess &process)
{
    QProcessEnvironment environment = process.processEnvironment();
    // An empty environment stands for an inherited one. Inserting into it directly would leave the
    // child with these three variables and no PATH.
    if (environment.isEmpty())
        environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), myTemp);
    environment.insert(QStringLiteral("HOME"), myTemp);
    environment.insert(QStringLiteral("LSAN_OPTIONS"), sanitizerOptions());
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(myTemp);
    process.setChildProcessModifier(becomeNobody);
}

// A copy keeps the file's permissions, so a program stays runnable.
QString NobodyStage::copyIntoStage(const QString &file)
{
    const QString copy = myFolder.filePath(QFileInfo(file).fileName());
    // QFile::copy does not overwrite, so two files with the same name, even from different
    // folders, fail this expectation.
    EXPECT_TRUE(QFile::copy(file, copy)) << "cannot copy " << file.toStdString();
    return copy;
}

// LeakSanitizer stops a program whose suppressions file it cannot read. A second copy fails
// and leaves the first.
QString NobodyStage::sanitizerOptions()
{
    QString options = qEnvironmentVariable("LSAN_OPTIONS");
    static const QRegularExpression suppressions(QStringLiteral("suppressions=([^:]+)"));
    const QRegularExpressionMatch match = suppressions.match(options);
    if (!match.hasMatch())
        return options;
    const QString copy = myFolder.filePath(QStringLiteral("lsan.supp"));
    QFile::copy(match.captured(1), copy);
    // Only the path is exchanged and other options stay: "suppressions=/root/a.supp:verbosity=1"
    // keeps its ":verbosity=1".
    return options.replace(match.capturedStart(1), match.capturedLength(1), copy);
}

} // namespace testsupport
