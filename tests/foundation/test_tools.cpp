#include <gtest/gtest.h>

#include "foundation/qvlogmanager.h"
#include "foundation/qvlogmessage.h"
#include "foundation/qvtools.h"
#include "platform/exceptions.h"
#include "platform/systemlog.h"
#include "tests/support/qtprinters.h"
#include "tests/support/recordingprompts.h"

namespace {

// Collects what goes to the system log during a test.
class LogCapture
{
public:
    LogCapture()
        : myPrevious(SystemLog::SetSink([this](int level, const QString &line) {
              lines.append(QString::number(level) + ": " + line);
          }))
    {
    }
    ~LogCapture() { SystemLog::SetSink(myPrevious); }
    QStringList lines;

private:
    SystemLog::Sink myPrevious;
};

} // namespace

TEST(QVTools, LeftButAndRightButCutCharacters)
{
    struct Case
    {
        QString s;
        int n;
        QString left;
        QString right;
    };
    const QString accented = QString::fromUtf8("\xC3\xA9tz");   // é is two bytes in UTF-8
    const QString astral = QString::fromUtf8("a\xF0\x9F\x98\x80" "b"); // one character, two UTF-16 units
    const Case cases[] = {
        { "Links.qvHR", 5, "Links", ".qvHR" },
        { "abcdef", 2, "abcd", "cdef" },
        { "abc", 0, "abc", "abc" },
        { "abc", 3, "", "" },
        { "abc", 5, "", "" },
        { "abc", -2, "abc", "abc" },
        { accented, 1, QString::fromUtf8("\xC3\xA9t"), "tz" },
        { astral, 1, QString::fromUtf8("a\xF0\x9F\x98\x80"), QString::fromUtf8("\xF0\x9F\x98\x80" "b") },
        { "", 1, "", "" },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.s.toStdString() + " " + std::to_string(c.n));
        EXPECT_EQ(QVTools::LeftBut(c.s, c.n), c.left);
        EXPECT_EQ(QVTools::RightBut(c.s, c.n), c.right);
    }
}

TEST(QVTools, HandleExceptionNamesTheClassAndThePlace)
{
    RecordingPrompts prompts;
    const QString place = "Window1.EventHandlers.Open";
    struct DerivedFromBounds : OutOfBoundsException
    {
        using OutOfBoundsException::OutOfBoundsException;
    };
    const std::pair<std::shared_ptr<RuntimeException>, QString> cases[] = {
        { std::make_shared<NilObjectException>(), "NilObjectException in " },
        { std::make_shared<IllegalCastException>(), "IllegalCastException in " },
        { std::make_shared<InvalidParentException>(), "Unhandled InvalidParentException error in '" },
        { std::make_shared<NoOpenTransportException>(), "Unhandled NoOpenTransportException error in'" },
        { std::make_shared<DerivedFromBounds>(), "OutOfBoundsException in " },
        { std::make_shared<TypeMismatchException>(), "Unhandled RuntimeException error in '" },
        { std::make_shared<StackOverflowException>(), "Unhandled RuntimeException error in '" },
        { std::make_shared<RuntimeException>("ignored message", 7), "Unhandled RuntimeException error in '" },
    };
    for (const auto &[exception, prefix] : cases) {
        prompts.log.clear();
        EXPECT_TRUE(QVTools::HandleException(exception.get(), place));
        EXPECT_EQ(prompts.log, QStringList("MsgBox: " + prefix + place));
    }
    prompts.log.clear();
    EXPECT_FALSE(QVTools::HandleException(nullptr, place));
    EXPECT_TRUE(prompts.log.isEmpty());
}

TEST(QVTools, HandleExceptionSurvivesAFailingMessageBox)
{
    RecordingPrompts prompts;
    int boxes = 0;
    prompts.onMsgBox = [&](const QString &) {
        if (boxes++ == 0)
            throw NilObjectException();
    };
    EXPECT_TRUE(QVTools::HandleException(std::make_shared<KeyNotFoundException>().get(), "x"));
    EXPECT_EQ(prompts.log.last(), "MsgBox: HandleException Error");
}

TEST(QVTools, AssertLogsAndTellsOnlyOnFailure)
{
    RecordingPrompts prompts;
    LogCapture log;
    QVTools::Assert(true, "fine");
    EXPECT_EQ(log.lines, QStringList("1003: Tambrel - fine"));
    EXPECT_TRUE(prompts.log.isEmpty());

    QVTools::Assert(false, "broken");
    EXPECT_EQ(log.lines.last(), "1003: Tambrel - broken");
    EXPECT_EQ(prompts.log, QStringList("MsgBox: broken\n\nPlease report an error to quorvel!"));

    log.lines.clear();
    QVTools::Assert(false, "quiet", "extra");
    EXPECT_TRUE(log.lines.isEmpty());
    EXPECT_EQ(prompts.log.last(), "MsgBox: quiet\n\nextra");
}

TEST(QVLogManager, AddsOnlyWhileEnabledAndReadsAlways)
{
    RecordingPrompts prompts;
    QVLogManager manager;
    manager.AddLogMessage("ignored");
    EXPECT_EQ(manager.GetLastLogMessageIndex(), -1);

    manager.SetEnabled(true);
    manager.AddLogMessage("first");
    auto second = std::make_shared<QVLogMessage>(4, "second", "Net");
    manager.AddLogMessage(Value(second));
    manager.AddLogMessage(Value(second));
    EXPECT_EQ(manager.GetMessageByIndex(0)->GetProperty(QVLogMessage::Text), Value("first"));
    EXPECT_EQ(manager.GetMessageByIndex(1), second);
    EXPECT_EQ(manager.GetMessageByIndex(3), nullptr);
    EXPECT_EQ(manager.GetMessageUsingSeverityByIndex(1, 4), second);

    manager.SetEnabled(false);
    manager.DeleteLogMessage(Value(second)); // only the first occurrence goes
    EXPECT_EQ(manager.GetLastLogMessageIndex(), 1);
    EXPECT_EQ(manager.GetMessageByIndex(1), second);
    EXPECT_TRUE(prompts.log.isEmpty());

    manager.ReInit();
    EXPECT_EQ(manager.GetLastLogMessageIndex(), -1);
}

TEST(QVLogManager, RejectsWhatIsNotARecordThroughAssert)
{
    RecordingPrompts prompts;
    QVLogManager manager;
    manager.SetEnabled(true);
    manager.AddLogMessage(Value());
    manager.AddLogMessage(Value(std::make_shared<Dictionary>()));
    manager.DeleteLogMessage(Value(std::make_shared<QVLogMessage>()));
    EXPECT_EQ(manager.GetMessageByIndex(-1), nullptr);
    EXPECT_EQ(manager.GetLastLogMessageIndex(), -1);
    const QString report = "\n\nPlease report an error to quorvel!";
    EXPECT_EQ(prompts.log, QStringList({ "MsgBox: QVLogManager: NIL log message" + report,
                                         "MsgBox: QVLogManager: Isn't a QVLogMessage" + report,
                                         "MsgBox: QVLogManager: Can't remove non-existent LM" + report,
                                         "MsgBox: QVLogManager: Index low" + report }));
}

TEST(QVLogMessage, ShortConstructorsFillDefaults)
{
    QVLogMessage message("hello");
    EXPECT_EQ(message.GetProperty(QVLogMessage::Text), Value("hello"));
    EXPECT_EQ(message.GetProperty(QVLogMessage::Severity), Value(1));
    EXPECT_EQ(message.GetProperty(QVLogMessage::Source), Value("Local"));
    EXPECT_GT(message.GetProperty(QVLogMessage::CreationTime).DoubleValue(), 1.6e9);
    EXPECT_TRUE(message.GetProperty(4).IsNil());
    EXPECT_FALSE(message.HasProperty(4));
}
