#include <csignal>
#include <functional>
#include <thread>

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
using namespace std::chrono_literals;

namespace {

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

// The program with a main window that downloads, run as a child against the local server,
// which answers while the test runs the event loop.
class ExitProbe final
{
public:
    // The child runs the set-up between fork and exec, such as leaving a signal ignored.
    explicit ExitProbe(const QStringList &arguments, std::function<void()> childSetUp = {})
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("QT_QPA_PLATFORM", "offscreen");
        myProgram.setProcessEnvironment(environment);
        myProgram.setProcessChannelMode(QProcess::MergedChannels);
        if (childSetUp)
            myProgram.setChildProcessModifier(childSetUp);
        myProgram.start(EXITPROBE, arguments);
    }

    bool Started() { return myProgram.waitForStarted(hangGuardMs); }
    bool Running() const { return myProgram.state() == QProcess::Running; }
    // Runs the event loop until the program has printed the line; false when it ended first.
    bool WaitForLine(const QString &line)
    {
        runUntil([&] { return Output().contains(line + QLatin1Char('\n')) || !Running(); });
        return Output().contains(line + QLatin1Char('\n'));
    }

    // Sends the signal and runs the event loop until the program has ended, or for as long as
    // an end at once may take; false when it still runs.
    bool EndWith(int signalNumber)
    {
        ::kill(pid_t(Pid()), signalNumber);
        QElapsedTimer clock;
        clock.start();
        runUntil([&] { return !Running() || clock.elapsed() > promptLimitMs; });
        myOutput += QString::fromLocal8Bit(myProgram.readAll());
        return !Running();
    }

    // An orderly end: status 0 and nothing that a sanitizer would say at exit, a leak above all.
    void ExpectCleanExit()
    {
        EXPECT_EQ(myProgram.exitStatus(), QProcess::NormalExit) << myOutput.toStdString();
        EXPECT_EQ(myProgram.exitCode(), 0) << myOutput.toStdString();
        EXPECT_FALSE(myOutput.contains("Sanitizer") || myOutput.contains("runtime error"))
            << myOutput.toStdString();
    }

    QString Output() { return myOutput += QString::fromLocal8Bit(myProgram.readAll()); }
    qint64 Pid() const { return myProgram.processId(); }

private:
    QProcess myProgram;
    QString myOutput;
};

} // namespace

// SIGTERM while every worker's download is under way ends the program at once, cleanly,
// however far each file has come: its transfers are ended and the tests that follow the
// files see their end instead of waiting for bytes that would come minutes later or never.
// Each download then ended as a failed fetch, which leaves what arrived.
TEST(ProgramExit, ATerminatedProgramEndsAtOnceWhileDownloadsRun)
{
    constexpr int links = 20; // a full pool of the default size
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
        { "crossing 256 KB just after the signal, then 5 KB a second", 255 * 1024, 256, 50ms },
    };
    for (const auto &route : routes) {
        SCOPED_TRACE(route.name);
        TestHttpServer server;
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        QStringList arguments { folder.path() };
        for (int i = 0; i < links; ++i) {
            const QByteArray path = "/photo" + QByteArray::number(i) + ".jpg";
            server.route(path).body(jpeg).burst(route.burst).drip(route.chunk, route.interval);
            arguments.append(server.url(QString::fromLatin1(path)).toString());
        }
        ExitProbe program(arguments);
        ASSERT_TRUE(program.Started());
        runUntil([&] { return server.requests().size() == links || !program.Running(); });
        runTask(sleepFor(200ms));
        ASSERT_TRUE(program.Running()) << program.Output().toStdString();

        ASSERT_TRUE(program.EndWith(SIGTERM)) << program.Output().toStdString();
        program.ExpectCleanExit();
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), links);
    }
}

// The end finds the workers of a full pool on a fast server wherever they are: awaiting a
// fetch, between two files, about to take the next link. Every one ends with the program,
// its coroutine run to its end, and none takes another link.
TEST(ProgramExit, EveryWorkerEndsWithTheProgram)
{
    constexpr int workers = 64;
    constexpr int links = 4000;
    TestHttpServer server;
    server.fallback().body("no picture");
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        QTemporaryDir folder;
        ASSERT_TRUE(folder.isValid());
        QStringList arguments { QStringLiteral("--workers=%1").arg(workers), folder.path() };
        for (int i = 0; i < links; ++i)
            arguments.append(server.url(QStringLiteral("/%1-%2.txt").arg(round).arg(i)).toString());
        const qsizetype before = server.requests().size();
        ExitProbe program(arguments);
        ASSERT_TRUE(program.Started());
        runUntil(
            [&] { return server.requests().size() >= before + 4 * workers || !program.Running(); });
        ASSERT_TRUE(program.Running()) << program.Output().toStdString();

        ASSERT_TRUE(program.EndWith(SIGTERM)) << program.Output().toStdString();
        program.ExpectCleanExit();
        EXPECT_LT(server.requests().size() - before, links);
    }
}

// SIGHUP (a closed terminal, a log-out) ends the program as SIGTERM does, and either ends it
// the same orderly way at any moment of its start-up, from the first line of main on: the
// signal waits until the event loop can hear it. The probe says when its main has begun;
// each signal comes a little later than the one before.
TEST(ProgramExit, ASignalAtAnyMomentEndsTheProgramInOrder)
{
    TestHttpServer server;
    server.route("/silent.jpg").silent();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const int signalNumber : { SIGTERM, SIGHUP }) {
        for (const int delay : { 0, 1, 2, 5, 10, 20, 40, 80, 160, -1 }) {
            SCOPED_TRACE(testing::Message() << "signal " << signalNumber << ", " << delay);
            ExitProbe program({ folder.path(), server.url("/silent.jpg").toString() });
            ASSERT_TRUE(program.Started());
            // Last: while the download runs.
            ASSERT_TRUE(program.WaitForLine(delay < 0 ? "downloading" : "starting"))
                << program.Output().toStdString();
            if (delay > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(delay));

            ASSERT_TRUE(program.EndWith(signalNumber)) << program.Output().toStdString();
            program.ExpectCleanExit();
        }
    }
}

// Under nohup SIGHUP is ignored when the program starts, and so it stays.
TEST(ProgramExit, ASignalIgnoredAtTheStartStaysIgnored)
{
    TestHttpServer server;
    server.route("/silent.jpg").silent();
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ExitProbe program({ folder.path(), server.url("/silent.jpg").toString() },
        [] { std::signal(SIGHUP, SIG_IGN); });
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.WaitForLine("downloading")) << program.Output().toStdString();

    ::kill(pid_t(program.Pid()), SIGHUP);
    runTask(sleepFor(300ms)); // room for an end that must not come
    ASSERT_TRUE(program.Running()) << program.Output().toStdString();
    ASSERT_TRUE(program.EndWith(SIGTERM)) << program.Output().toStdString();
    program.ExpectCleanExit();
}
