#include <csignal>

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "tests/pictures/picturefiles.h"
#include "tests/support/runtask.h"
#include "tests/support/testhttpserver.h"

using namespace testsupport;

namespace {

constexpr int links = 20; // a full pool of the default size

// A large photo-like JPEG, so that it is followed by its test as it arrives.
QByteArray largeJpeg()
{
    QImage picture(1600, 1200, QImage::Format_RGB32);
    QRandomGenerator random(3);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, random.generate());
    return picturefiles::encoded(picture, "jpeg", 90);
}

} // namespace

// SIGTERM while every worker's download is under way ends the program at once, cleanly,
// however far each file has come: its transfers are ended and the tests that follow the
// files see their end instead of waiting for bytes that would come much later or never.
// Each download then ended as a failed fetch, which leaves what arrived.
TEST(ProgramExit, ATerminatedProgramEndsWithinTwoSecondsWhileDownloadsRun)
{
    using namespace std::chrono_literals;
    const QByteArray jpeg = largeJpeg();
    ASSERT_GT(jpeg.size(), 512 * 1024);
    const struct
    {
        const char *name;
        qsizetype burst;
        qsizetype chunk;
        std::chrono::milliseconds interval;
    } routes[] = {
        { "stalled at 64 KB", 64 * 1024, 1, 3600s },
        { "300 KB, then 1 KB a second", 300 * 1024, 1024, 1000ms },
        { "crossing 256 KB just after the signal", 236 * 1024, 4 * 1024, 50ms },
    };
    for (const auto &route : routes) {
        SCOPED_TRACE(route.name);
        TestHttpServer server;
        QStringList arguments;
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        arguments.append(folder.path());
        for (int i = 0; i < links; ++i) {
            const QByteArray path = "/photo" + QByteArray::number(i) + ".jpg";
            server.route(path).body(jpeg).burst(route.burst).drip(route.chunk, route.interval);
            arguments.append(server.url(QString::fromLatin1(path)).toString());
        }
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        program.setProcessEnvironment(environment);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(EXITPROBE, arguments);
        ASSERT_TRUE(program.waitForStarted(10000));
        runUntil([&] {
            return server.requests().size() == links || program.state() != QProcess::Running;
        });
        runTask(sleepFor(200ms));
        ASSERT_EQ(program.state(), QProcess::Running) << program.readAll().toStdString();

        ::kill(pid_t(program.processId()), SIGTERM);
        QElapsedTimer clock;
        clock.start();
        runUntil(
            [&] { return program.state() == QProcess::NotRunning || clock.elapsed() > 2000; }, 10s);
        const QString output = QString::fromLocal8Bit(program.readAll());
        ASSERT_EQ(program.state(), QProcess::NotRunning) << output.toStdString();
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << output.toStdString();
        EXPECT_FALSE(output.contains("Sanitizer") || output.contains("runtime error"))
            << output.toStdString();
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), links);
    }
}
