// The log's report of a record without memory, from the application's own log manager to
// the error window. This program replaces operator new so that a test can make one
// allocation fail, as a system without memory would.
#include <cstdlib>
#include <new>

#include <QLabel>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include "app/harrowinapp.h"
#include "foundation/appservices.h"
#include "foundation/qvlogmanager.h"
#include "foundation/qvlogmessage.h"
#include "foundation/tracewindow.h"
#include "platform/dictionary.h"
#include "platform/systemlog.h"
#include "tests/support/qtprinters.h"
#include "tests/support/recordingprompts.h"

namespace {

// The size of the next allocation to refuse; 0 refuses none.
std::size_t refusedSize = 0;

} // namespace

void *operator new(std::size_t size)
{
    if (size == refusedSize && size != 0) {
        refusedSize = 0;
        throw std::bad_alloc();
    }
    if (void *memory = std::malloc(size ? size : 1))
        return memory;
    throw std::bad_alloc();
}

void *operator new(std::size_t size, const std::nothrow_t &) noexcept
{
    return std::malloc(size ? size : 1);
}

void operator delete(void *memory) noexcept
{
    std::free(memory);
}

void operator delete(void *memory, std::size_t) noexcept
{
    std::free(memory);
}

void operator delete(void *memory, const std::nothrow_t &) noexcept
{
    std::free(memory);
}

namespace {

QString textOf(const QWidget *window, const char *name)
{
    const QObject *control = window->findChild<QObject *>(QLatin1String(name));
    if (const auto *label = qobject_cast<const QLabel *>(control))
        return label->text();
    if (const auto *field = qobject_cast<const QPlainTextEdit *>(control))
        return field->toPlainText();
    ADD_FAILURE() << "no text control " << name;
    return {};
}

} // namespace

TEST(LogMemory, ARecordWithoutMemoryShowsTheErrorWindowAndStaysEmpty)
{
    RecordingPrompts prompts;
    QStringList logged;
    // The error window's lines; the log manager's checks write theirs at level 1003.
    const SystemLog::Sink previous = SystemLog::SetSink([&logged](int level, const QString &line) {
        if (level == 1)
            logged.append(line);
    });
    HarrowinApp app;
    RegisterApp(&app);
    app.Init();
    QVLogManager *log = app.theLogManager();
    ASSERT_TRUE(log);

    log->AddLogMessage("kept");
    refusedSize = sizeof(Dictionary); // the next record's dictionary
    log->AddLogMessage("no room");
    EXPECT_EQ(refusedSize, 0u) << "the record never asked for its dictionary";

    ASSERT_EQ(log->GetLogMessageCount(), 2);
    EXPECT_EQ(log->GetMessageByIndex(0)->GetProperty(QVLogMessage::Text), Value("kept"));
    const std::shared_ptr<QVLogMessage> empty = log->GetMessageByIndex(1);
    for (std::int32_t id = 1; id <= 5; ++id)
        EXPECT_FALSE(empty->HasProperty(id)) << id;
    empty->SetProperty(QVLogMessage::Text, "later");
    EXPECT_TRUE(empty->GetProperty(QVLogMessage::Text).IsNil());

    TraceWindow *window = TraceWindow::Get();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Major Problem");
    EXPECT_EQ(textOf(window, "ReasonField"),
        "The application failed to request new memory from your system.");
    EXPECT_EQ(textOf(window, "ExplanationField"), "Location LM/C2");
    EXPECT_EQ(textOf(window, "TraceField"), "");
    EXPECT_EQ(logged,
        QStringList({ "Tambrel crashed",
            "Tambrel crashed : Reason The application failed to request new memory from your "
            "system.",
            "Tambrel crashed : Explanation Location LM/C2", "Tambrel crashed : Trace " }));
    EXPECT_TRUE(prompts.log.isEmpty());

    delete window;
    RegisterApp(nullptr);
    SystemLog::SetSink(previous);
}
