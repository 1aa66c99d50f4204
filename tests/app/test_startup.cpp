#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "app/filetypes.h"
#include "app/harrowinapp.h"
#include "app/startup.h"
#include "foundation/qvglobals.h"
#include "foundation/qvlogmanager.h"
#include "platform/exceptions.h"
#include "tests/support/qtprinters.h"
#include "tests/support/recordingprompts.h"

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
    ASSERT_NE(startup.app()->theLogManager(), nullptr);
    EXPECT_TRUE(startup.app()->theLogManager()->IsEnabled());
    // Opening the application made the preferences and wrote their file.
    ASSERT_NE(QVGlobals::GetPreferences(), nullptr);
    EXPECT_TRUE(QFileInfo::exists(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                                  + "/com.quorvel.Harrowin.plist"));
    EXPECT_EQ(FileTypes::Find("special/any")->MacType, "????");
    EXPECT_EQ(FileTypes::pApplicationHrbase->Extensions, QStringList(".qvHR"));
    EXPECT_TRUE(prompts.log.isEmpty());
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
        EXPECT_FALSE(startup.steps.last().startsWith("loop"));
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
    EXPECT_EQ(prompts.log,
              QStringList({ "MsgBox: Problem launching application [E-S-1]", "Quit: 1" }));
    EXPECT_EQ(app.theLogManager(), nullptr);
}

TEST(HarrowinApp, UnhandledExceptionTellsOnceAndQuits)
{
    RecordingPrompts prompts;
    HarrowinApp app;
    // A second failure while the first is being told ends the program without a new box.
    prompts.onMsgBox = [&](const QString &) {
        app.UnhandledException(std::make_exception_ptr(std::runtime_error("again")));
    };
    EXPECT_TRUE(app.UnhandledException({}));
    EXPECT_EQ(prompts.log, QStringList({ severeError, "Quit: -1", "Quit: -1" }));
}

TEST(HarrowinApp, ExitsWithMinusOneWhenEventDispatchOrAThreadFails)
{
    for (const QString where : { "event", "thread" }) {
        SCOPED_TRACE(where.toStdString());
        QProcess probe;
        probe.setProcessChannelMode(QProcess::MergedChannels);
        probe.start(CRASHPROBE, { where });
        ASSERT_TRUE(probe.waitForFinished(20000));
        const QString output = QString::fromUtf8(probe.readAll());
        EXPECT_EQ(probe.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(probe.exitCode(), 255) << output.toStdString();
        EXPECT_TRUE(output.contains("Due to a severe system error")) << output.toStdString();
    }
}
