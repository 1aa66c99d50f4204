#include <utility>

#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include "foundation/qvtracer.h"
#include "foundation/tracewindow.h"
#include "platform/systemlog.h"
#include "tests/support/qtprinters.h"
#include "tests/support/recordingprompts.h"

namespace {

class TraceWindowTest : public ::testing::Test
{
protected:
    TraceWindowTest()
    {
        previousSink = SystemLog::SetSink([this](int level, const QString &line) {
            logged.append(QString::number(level) + QStringLiteral(": ") + line);
        });
    }
    ~TraceWindowTest() override
    {
        delete TraceWindow::Get();
        SystemLog::SetSink(previousSink);
        QVTracer::myTrace().clear();
    }

    QString text(const char *name)
    {
        QWidget *control = TraceWindow::Get()->findChild<QWidget *>(QLatin1String(name));
        if (auto *label = qobject_cast<QLabel *>(control))
            return label->text();
        if (auto *field = qobject_cast<QPlainTextEdit *>(control))
            return field->toPlainText();
        ADD_FAILURE() << "no text control " << name;
        return {};
    }

    RecordingPrompts prompts;
    QStringList logged;
    SystemLog::Sink previousSink;
};

} // namespace

TEST_F(TraceWindowTest, ShowErrorFillsTheWindowAndWritesTheSystemLog)
{
    TraceWindow *window = TraceWindow::Get();
    window->ShowError("Out of memory", "Location LM/C2");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Major Problem");
    EXPECT_EQ(text("ReasonField"), "Out of memory");
    EXPECT_EQ(text("ExplanationField"), "Location LM/C2");
    EXPECT_EQ(text("TraceField"), "");
    EXPECT_EQ(logged,
        QStringList({ "1: Tambrel crashed", "1: Tambrel crashed : Reason Out of memory",
            "1: Tambrel crashed : Explanation Location LM/C2", "1: Tambrel crashed : Trace " }));

    // The same window again: no second "Tambrel crashed", and the reason logged first.
    logged.clear();
    QVTracer::myTrace() = { 3, 7, 12 };
    TraceWindow::Get()->ShowError("Disk full");
    EXPECT_EQ(TraceWindow::Get(), window);
    EXPECT_EQ(text("ExplanationField"), "");
    EXPECT_EQ(text("TraceField"), "/3/7/12");
    EXPECT_EQ(logged,
        QStringList({ "1: Tambrel crashed : Disk full", "1: Tambrel crashed : Reason Disk full",
            "1: Tambrel crashed : Explanation ", "1: Tambrel crashed : Trace /3/7/12" }));
    EXPECT_TRUE(prompts.log.isEmpty());
}

TEST_F(TraceWindowTest, ReturnOpensASupportMailWithTheTextsIntact)
{
    TraceWindow *window = TraceWindow::Get();
    window->ShowError("a&b?c#d=e\nnext line", "ünïcode 100%");
    QTest::keyClick(window, Qt::Key_Return);
    QTest::mouseClick(window->findChild<QPushButton *>("PrepareButton"), Qt::LeftButton);
    ASSERT_EQ(prompts.log.size(), 2);
    EXPECT_EQ(prompts.log.at(0), prompts.log.at(1));
    EXPECT_TRUE(window->isVisible());

    const QUrl link(prompts.log.at(0).mid(QStringLiteral("ShowURL: ").size()));
    ASSERT_TRUE(link.isValid());
    EXPECT_EQ(link.scheme(), "mailto");
    EXPECT_EQ(link.path(), "support@quorvel.example");
    const QUrlQuery query(link);
    ASSERT_EQ(query.queryItems().size(), 2);
    EXPECT_EQ(query.queryItemValue("subject", QUrl::FullyDecoded), "Bug Email");
    EXPECT_EQ(query.queryItemValue("body", QUrl::FullyDecoded),
        "\r\nReason : a&b?c#d=e\r\nnext line\r\nExplanation : ünïcode 100%\r\nTrace : \r\n");
    EXPECT_TRUE(link.toEncoded().contains("subject=Bug%20Email&body=%0D%0AReason%20%3A%20a%26b"));
}

// Without a mail program the button still answers: a beep and a message, and the window
// stays with its texts for another try.
TEST_F(TraceWindowTest, RequestSupportWithoutAMailProgramSaysSo)
{
    prompts.desktopOpens = false;
    TraceWindow *window = TraceWindow::Get();
    window->ShowError("reason", "explanation");
    QTest::mouseClick(window->findChild<QPushButton *>("PrepareButton"), Qt::LeftButton);
    ASSERT_EQ(prompts.log.size(), 3);
    EXPECT_TRUE(prompts.log.at(0).startsWith("ShowURL: mailto:"));
    EXPECT_EQ(prompts.log.at(1), "Beep");
    EXPECT_EQ(prompts.log.at(2),
        "MessageDialog: The link could not be opened. / mailto:support@quorvel.example\n\n"
        "No program of the desktop opened it.");
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(text("ReasonField"), "reason");
}

TEST_F(TraceWindowTest, QuitAndEscapeEndTheProgramWithCodeZero)
{
    TraceWindow *window = TraceWindow::Get();
    window->ShowError("r", "e");
    QTest::keyClick(window, Qt::Key_Escape);
    QTest::mouseClick(window->findChild<QPushButton *>("PushButton1"), Qt::LeftButton);
    EXPECT_EQ(prompts.log, QStringList({ "Quit: 0", "Quit: 0" }));
}

TEST_F(TraceWindowTest, ResizingWidensTheTextsAndKeepsTheButtonsAtTheBottomRight)
{
    TraceWindow *window = TraceWindow::Get();
    EXPECT_EQ(window->size(), QSize(608, 305));
    window->resize(708, 405);
    const auto geometry = [window](const char *name) {
        return window->findChild<QWidget *>(QLatin1String(name))->geometry();
    };
    EXPECT_EQ(geometry("ReasonField"), QRect(138, 14, 551, 20));
    EXPECT_EQ(geometry("ExplanationField"), QRect(138, 46, 551, 20));
    EXPECT_EQ(geometry("TraceField"), QRect(138, 94, 551, 248));
    EXPECT_EQ(geometry("PrepareButton"), QRect(537, 365, 152, 20));
    EXPECT_EQ(geometry("PushButton1"), QRect(456, 365, 69, 20));
    EXPECT_EQ(geometry("StaticText2"), QRect(15, 94, 105, 20));
}

TEST_F(TraceWindowTest, IsMadeAgainAfterItWasClosed)
{
    QPointer<TraceWindow> first = TraceWindow::Get();
    first->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return first.isNull(); }, 2000));
    logged.clear();
    TraceWindow::Get();
    EXPECT_EQ(logged, QStringList({ "1: Tambrel crashed" }));
}
