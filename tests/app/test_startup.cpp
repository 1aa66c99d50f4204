#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "app/filetypes.h"
#include "app/harrowinapp.h"
#include "app/startup.h"
#include "foundation/qvglobals.h"
#include "foundation/qvlogmanager.h"
#include "online/sendbugreport.h"
#include "platform/cothread.h"
#include "platform/exceptions.h"
#include "platform/filelock.h"
#include "platform/qtprompts.h"
#include "platform/unhandledfailure.h"
#include "tests/support/qtprinters.h"
#include "tests/support/recordingprompts.h"
#include "tests/support/runtask.h"

namespace {

const QString severeError = "MsgBox: Due to a severe system error, the application needs to quit."
                            "\n\nPlease send a bug report form.";

// Records the steps in order, with whether the application object was registered then,
// and can make one step throw.
class RecordingStartup final : public Startup
{
public:
    QStringList steps;
    QString failAt;
    // Runs where the event loop would, with the application's handlers installed.
    std::function<void()> inLoop;

protected:
    void LoadPlugins() override { step("plugins"); }
    void DeclareDocumentTypes() override
    {
        step("types");
        Startup::DeclareDocumentTypes();
    }
    std::unique_ptr<HarrowinApp> MakeApp() override
    {
        step("app");
        return Startup::MakeApp();
    }
    void RegisterMenuHandlers(HarrowinApp &) override { step("menus"); }
    void OpenApp(HarrowinApp &app) override
    {
        step("open");
        Startup::OpenApp(app);
    }
    void OpenDefaultWindow() override { step("window"); }
    int RunEventLoop() override
    {
        step("loop");
        if (inLoop)
            inLoop();
        return 0;
    }

private:
    void step(const QString &name)
    {
        steps.append(name + (App() ? "+" : "-"));
        if (name == failAt)
            throw NilObjectException("step failed");
    }
};

// A thread whose body fails before its first await, so inside Start.
class FailingThread final : public CoThread
{
protected:
    QCoro::Task<> Run() override
    {
        throw NilObjectException(QStringLiteral("thread"));
        co_return;
    }
};

class FailingLogApp final : public HarrowinApp
{
protected:
    std::unique_ptr<QVLogManager> MakeLogManager() override { return nullptr; }
};

} // namespace

TEST(Startup, RunsItsStepsInOrderAndRegistersTheAppBeforeHandlers)
{
    RecordingPrompts prompts;
    RecordingStartup startup;
    EXPECT_EQ(startup.Run(), 0);
    EXPECT_EQ(startup.steps,
        QStringList({ "plugins-", "types-", "app-", "menus+", "open+", "window+", "loop+" }));
    EXPECT_EQ(App(), startup.app());
    EXPECT_TRUE(App()->HasMenuBar());
    ASSERT_NE(startup.app()->theLogManager(), nullptr);
    EXPECT_TRUE(startup.app()->theLogManager()->IsEnabled());
    // Opening the application made the preferences and wrote their file.
    ASSERT_NE(QVGlobals::GetPreferences(), nullptr);
    EXPECT_TRUE(
        QFileInfo::exists(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + "/com.quorvel.Harrowin.plist"));
    EXPECT_EQ(FileTypes::Find("special/any")->MacType, "????");
    EXPECT_EQ(FileTypes::pApplicationHrbase->Extensions, QStringList(".qvHR"));
    EXPECT_TRUE(prompts.log.isEmpty());
}

// Another program has the preferences: the start tells so and ends at the application's
// opening, with no window that would read or write the program's files.
TEST(Startup, AStartWhosePreferencesAnotherProgramUsesEndsWithoutAWindow)
{
    const QString preferences
        = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + "/com.quorvel.Harrowin.plist";
    ASSERT_TRUE(QDir().mkpath(QFileInfo(preferences).absolutePath()));
    const FileLock otherProgram(preferences + ".lock", FileLock::Opening::Any);
    ASSERT_EQ(otherProgram.Result(), FileLock::Outcome::Held);
    RecordingPrompts prompts;
    RecordingStartup startup;
    EXPECT_EQ(startup.Run(), 0);
    EXPECT_EQ(
        startup.steps, QStringList({ "plugins-", "types-", "app-", "menus+", "open+", "loop+" }));
    ASSERT_EQ(prompts.log.size(), 2);
    EXPECT_TRUE(prompts.log.first().contains("is already running with the preferences file"));
    EXPECT_EQ(prompts.log.last(), "Quit: 1");
    EXPECT_EQ(startup.app()->theLogManager(), nullptr);
    EXPECT_FALSE(QFileInfo::exists(preferences));
}

// What a start that must end tells is not left waiting on nobody: the box closes itself, so
// that a start from a script ends.
TEST(Startup, ANoticeClosesItselfWhenNobodyClosesIt)
{
    using namespace std::chrono_literals;
    QtPrompts prompts;
    Prompts *const before = Prompts::Install(&prompts);
    Prompts::Current().Notice(QStringLiteral("Harrowin is already running"), 1s);
    Prompts::Install(before);
    SUCCEED();
}

TEST(Startup, AFailingStepEndsThroughTheUnhandledPathWithMinusOne)
{
    for (const QString step : { "types", "menus", "window" }) {
        SCOPED_TRACE(step.toStdString());
        RecordingPrompts prompts;
        RecordingStartup startup;
        startup.failAt = step;
        EXPECT_EQ(startup.Run(), -1);
        EXPECT_EQ(prompts.log.first(), severeError);
        // After the failing step only the loop runs, for the message and the bug report.
        const qsizetype failed = startup.steps.indexOf(step + (step == "types" ? "-" : "+"));
        ASSERT_GE(failed, 0);
        const QStringList after = step == "types" ? QStringList() : QStringList("loop+");
        EXPECT_EQ(startup.steps.mid(failed + 1), after);
    }
}

// A failure in a slot or a thread body is told while the place that failed is still on the
// stack, not a turn of the event loop later, when the window that failed may have moved on.
TEST(Startup, AFailureInASlotOrAThreadIsToldAtOnce)
{
    const std::pair<QString, std::function<void()>> places[] = {
        { "slot", [] { RunGuarded([] { throw NilObjectException(QStringLiteral("slot")); }); } },
        { "thread", [] { FailingThread().Start(); } },
    };
    for (const auto &[place, fail] : places) {
        SCOPED_TRACE(place.toStdString());
        RecordingPrompts prompts;
        RecordingStartup startup;
        QStringList toldAtOnce;
        startup.inLoop = [&, fail = fail] {
            fail();
            toldAtOnce = prompts.log;
        };
        startup.Run();
        EXPECT_EQ(toldAtOnce, QStringList(severeError));
        delete SendBugReport::Get();
    }
}

TEST(HarrowinApp, DescribeExceptionGivesTheShortCodeOfTheFirstMatchingClass)
{
    struct DerivedNil : NilObjectException
    {
    };
    const std::pair<std::shared_ptr<RuntimeException>, QString> cases[] = {
        { std::make_shared<NilObjectException>(), "NOE" },
        { std::make_shared<DerivedNil>(), "NOE" },
        { std::make_shared<IllegalCastException>(), "ICE" },
        { std::make_shared<KeyNotFoundException>(), "KNFE" },
        { std::make_shared<OutOfMemoryException>(), "OOME" },
        { std::make_shared<OutOfBoundsException>(), "OOBE" },
        { std::make_shared<RegExException>(), "REE" },
        { std::make_shared<ShellNotAvailableException>(), "SNAE" },
        { std::make_shared<StackOverflowException>(), "SOE" },
        { std::make_shared<TypeMismatchException>(), "TME" },
        { std::make_shared<UnsupportedFormatException>(), "USFE" },
        { std::make_shared<InvalidParentException>(), "GE" },
        { std::make_shared<RuntimeException>(), "GE" },
        { nullptr, "GE" },
    };
    for (const auto &[exception, code] : cases)
        EXPECT_EQ(HarrowinApp::DescribeException(exception.get()), code);
}

TEST(HarrowinApp, InitWithoutALogManagerTellsAndQuitsWithAFailureCode)
{
    RecordingPrompts prompts;
    FailingLogApp app;
    app.Open();
    EXPECT_EQ(
        prompts.log, QStringList({ "MsgBox: Problem launching application [E-S-1]", "Quit: 1" }));
    EXPECT_EQ(app.theLogManager(), nullptr);
}

TEST(HarrowinApp, UnhandledExceptionFillsTheBugReportAndQuitsWhenItCloses)
{
    struct Case
    {
        std::exception_ptr exception;
        QString code;
        QString message;
    };
    const Case cases[] = {
        { std::make_exception_ptr(KeyNotFoundException("no such key", 12)), "12",
            "'no such key'[KNFE]" },
        { std::make_exception_ptr(std::runtime_error("standard")), "0", "'standard'[GE]" },
        { std::make_exception_ptr(42), "0", "''[GE]" },
        { {}, "0", "''[GE]" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        RecordingPrompts prompts;
        HarrowinApp app;
        EXPECT_TRUE(app.UnhandledException(c.exception));
        SendBugReport *report = SendBugReport::Get();
        ASSERT_TRUE(report->isVisible());
        EXPECT_TRUE(report->isModal());
        EXPECT_EQ(report->findChild<QLineEdit *>("ErrorCode")->text(), c.code);
        EXPECT_EQ(report->findChild<QLineEdit *>("ErrorMessage")->text(), c.message);
        EXPECT_EQ(prompts.log, QStringList(severeError));
        report->close();
        EXPECT_EQ(prompts.log, QStringList({ severeError, "Quit: -1" }));
        delete report;
    }
}

TEST(HarrowinApp, AFailureWhileTellingTheLastOneQuitsAtOnce)
{
    RecordingPrompts prompts;
    HarrowinApp app;
    prompts.onMsgBox = [&](const QString &) {
        app.UnhandledException(std::make_exception_ptr(std::runtime_error("again")));
    };
    EXPECT_TRUE(app.UnhandledException({}));
    EXPECT_EQ(prompts.log, QStringList({ severeError, "Quit: -1" }));
    delete SendBugReport::Get();
}

// Start-up writes the preferences file; past the file size limit that write fails like one
// to a full disk, and the program goes on from memory instead of being killed by SIGXFSZ.
TEST(Startup, AWritePastTheFileSizeLimitFailsAndTheProgramGoesOn)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess probe;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "XDG_CONFIG_HOME", "XDG_CACHE_HOME", "XDG_DATA_HOME" })
        environment.insert(name, home.filePath(name));
    probe.setProcessEnvironment(environment);
    probe.setProcessChannelMode(QProcess::MergedChannels);
    probe.setChildProcessModifier([] {
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit small { 100, 100 };
        if (setrlimit(RLIMIT_FSIZE, &small) != 0)
            _exit(97);
    });
    probe.start(CRASHPROBE, { "start" });
    ASSERT_TRUE(probe.waitForFinished(testsupport::hangGuardMs));
    const QString output = QString::fromUtf8(probe.readAll());
    EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(probe.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains("started")) << output.toStdString();
    // Nothing half written is left where the preferences go; the preferences' lock file,
    // empty, stays.
    EXPECT_EQ(QDir(home.filePath("XDG_CONFIG_HOME")).entryList(QDir::Files | QDir::Hidden),
        QStringList { "com.quorvel.Harrowin.plist.lock" });
}

TEST(HarrowinApp, ExitsWithMinusOneWhenEventDispatchOrAThreadFails)
{
    for (const QString where : { "event", "thread" }) {
        SCOPED_TRACE(where.toStdString());
        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(CRASHPROBE, { where });
        ASSERT_TRUE(probe.waitForFinished(testsupport::hangGuardMs));
        const QString output = QString::fromUtf8(probe.readAll());
        EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(probe.exitCode(), 255) << output.toStdString();
        EXPECT_TRUE(output.contains("Due to a severe system error")) << output.toStdString();
        const QString report = where == "event" ? "'probe'[NOE]" : "'thread failure'[GE]";
        EXPECT_TRUE(output.contains("bug report: " + report)) << output.toStdString();
    }
}
