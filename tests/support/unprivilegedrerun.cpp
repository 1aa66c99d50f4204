#include "tests/support/unprivilegedrerun.h"

#include <unistd.h>

#include <cstdio>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>

#include "tests/support/nobodystage.h"

namespace testsupport {

bool RerunUnprivilegedWhenRoot()
{
    if (geteuid() != 0)
        return false;
    NobodyStage stage;
    if (!stage.IsValid())
        return true;
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    child.setProcessChannelMode(QProcess::MergedChannels);
    stage.Prepare(child);
    child.start(stage.Reachable(QCoreApplication::applicationFilePath()),
        { QStringLiteral("--gtest_filter=%1.%2")
                .arg(QLatin1String(test->test_suite_name()), QLatin1String(test->name())) });
    EXPECT_TRUE(child.waitForFinished(60000)) << "the run as nobody did not end";
    const QString output = QString::fromUtf8(child.readAll());
    // Shown under the test's own output; a skip of the child's must not read as this test's
    // skip, which would hide that it failed.
    std::fputs(qPrintable(QStringLiteral("--- run as the user nobody:\n")
                   + QString(output).replace(QLatin1String("SKIPPED"), QLatin1String("skipped"))),
        stdout);
    EXPECT_NE(child.exitCode(), NobodyStage::cannotBecomeNobody) << "cannot run as nobody";
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_TRUE(output.contains(QLatin1String("[  PASSED  ] 1 test.")))
        << "the test did not pass as the user nobody";
    return true;
}

} // namespace testsupport
