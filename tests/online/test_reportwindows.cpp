/*
 * Drives the feedback and bug report windows as a person would and compares what they post, byte
 * for byte, with the expected form. The fixture starts a local HTTP server, points HARROWIN_SERVER
 * at it and records the message boxes; a test sets the server's answer, presses "Send", waits for
 * the box and then reads the stored request. Bodies are compared still encoded, so the escaping
 * itself is under test. The windows come from Get(), which returns the existing one, so a test
 * deletes or closes its window to give the next a new one.
 */
#include <chrono>
#include <cstdlib>
#include <functional>

#include <QCheckBox>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "foundation/appversion.h"
#include "online/sendbugreport.h"
#include "online/sendfeedback.h"
#include "tests/online/onlinetesting.h"
#include "tests/support/qtprinters.h"
#include "tests/support/recordingprompts.h"
#include "tests/support/runtask.h"
#include "tests/support/testhttpserver.h"

using namespace std::chrono_literals;
using testsupport::TestHttpServer;

namespace {

using Pairs = QList<std::pair<QByteArray, QByteArray>>;

const QString thanks = "MsgBox: Thanks for your feedback!\n\nYour message will shortly be "
                       "processed. We listen and we act!";
const QString refused = "MsgBox: Message not sent.\n\nThe server refused the connection.";

// The pairs of a form body as they were sent, still encoded.
Pairs pairsOf(const QByteArray &body)
{
    // A list keeps the order and any repeated key, which a map would lose. Every pair must hold a
    // "="; the first one splits it, so "Bug%2DCode=7" gives "Bug%2DCode" and "7", and
    // "Client%2DMessage=" gives an empty value.
    Pairs pairs;
    for (const QByteArray &pair : body.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        pairs.append({ pair.first(equals), pair.sliced(equals + 1) });
    }
    return pairs;
}

QString decoded(const QByteArray &value)
{
    // The plus signs turn into blanks before the escapes are decoded; the other way round, a real
    // plus would be lost too. "Ann+O'Neil%2BCo" becomes "Ann O'Neil+Co". The copy is needed
    // because replace() changes its array in place.
    return QString::fromUtf8(QByteArray::fromPercentEncoding(QByteArray(value).replace('+', ' ')));
}

// The pairs that every report begins with: type, application and what the person wrote.
Pairs commonPairs(const QByteArray &type, const QByteArray &email, const QByteArray &name,
    const QByteArray &company, const QByteArray &date)
{
    // No dot stands between the minor number and the stage code: 1, 2 and 3 would give "1.23".
    const QByteArray version = QByteArray::number(AppVersion::MajorVersion) + '.'
        + QByteArray::number(AppVersion::MinorVersion) + QByteArray::number(AppVersion::StageCode);
    const QByteArray shortVersion = AppVersion::ShortVersion().toUtf8();
    // The order is part of the check, and callers rely on the date being at index 8. The values go
    // in as given, so callers pass them already encoded; the short version must hold nothing that
    // the encoding would change.
    return {
        { "Feedback%2DType", type },
        { "App%2DName", "Harrowin+" },
        { "App%2DVersion", version },
        { "App%2DLong+Version", "Harrowin+" + shortVersion },
        { "App%2DShort+Version", shortVersion },
        { "Client%2DEmail", email },
        { "Client%2DName", name },
        { "Client%2DCompany", company },
        { "Client%2DDate", date },
        { "Client%2DSystem", "Harrowin" },
    };
}

class ReportWindowTest : public ::testing::Test
{
protected:
    // The server member is built before this body runs, so its address is known. Each test gets
    // its own fixture, so a test that changes the variable does not affect the next one here.
    ReportWindowTest() { qputenv("HARROWIN_SERVER", server.url().toString().toUtf8()); }

    template <typename Control> Control *control(QWidget *window, const char *name)
    {
        auto *found = window->findChild<Control *>(QLatin1String(name));
        // ASSERT_NE cannot be used in a function that returns a value, so a missing control is
        // reported by name and the null pointer is passed on.
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Presses "Send" and waits for the message box that tells the outcome.
    void sendAndWait(QWidget *window)
    {
        // Taken before the click, so that the message of an earlier send in the same test does not
        // end the wait. A "Beep" is no outcome, and the wait goes on past it.
        const qsizetype before = prompts.log.size();
        QTest::mouseClick(control<QPushButton>(window, "PushButton1"), Qt::LeftButton);
        EXPECT_TRUE(QTest::qWaitFor(
            [&] { return prompts.log.size() > before && prompts.log.last() != "Beep"; },
            testsupport::hangGuardMs));
    }
    // The body of the request with that index, checked to be a form post of the report link.
    Pairs postedPairs(qsizetype index)
    {
        // A request that never came gives an empty list, which fails the caller's check of the
        // size instead of reading past the end.
        if (server.requests().size() <= index)
            return {};
        const TestHttpServer::Request &request = server.requests().at(index);
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.target, "/emu.php");
        EXPECT_EQ(request.header("Content-Type"), "application/x-www-form-urlencoded");
        return pairsOf(request.body);
    }

    TestHttpServer server;
    RecordingPrompts prompts;
};

// The date of a send, as the form encodes it: "-" escaped, the blank a "+", the colons as
// they are; it is the time the send began.
void expectSendDate(const QByteArray &encoded, const QDateTime &before)
{
    // secsTo() gives 0 for an invalid date, which would pass the check below, so the shape of the
    // text is checked first.
    static const QRegularExpression form(
        QStringLiteral("^\\d{4}%2D\\d\\d%2D\\d\\d\\+\\d\\d:\\d\\d:\\d\\d$"));
    EXPECT_TRUE(form.match(QString::fromLatin1(encoded)).hasMatch()) << encoded.toStdString();
    const QDateTime sentAt
        = QDateTime::fromString(decoded(encoded), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The form carries whole seconds and the click comes a little after the time taken by the
    // caller, so up to 2 seconds of difference are accepted.
    EXPECT_LE(std::abs(sentAt.secsTo(before)), 2);
}

} // namespace

TEST_F(ReportWindowTest, FeedbackPostsItsElevenFieldsEncodedAndThanks)
{
    // The delay keeps the post under way long enough to look at the window in that state.
    server.route("/emu.php").body("ok").delay(300ms);
    SendFeedback *window = SendFeedback::Get();
    window->show();
    control<QLineEdit>(window, "NameField")->setText("Ann O'Neil+Co");
    control<QLineEdit>(window, "EmailField")->setText("ann-o_neil.x@example.org");
    control<QLineEdit>(window, "CompanyField")->setText("50% [Acme] & Sons/{~`^$#!*()=,\\}");
    control<QPlainTextEdit>(window, "MessageField")->setPlainText("line one\nline \"two\" äé");
    control<QCheckBox>(window, "CheckBox1")->setChecked(true); // sent nowhere
    const QDateTime before = QDateTime::currentDateTime();
    // Clicked directly, because sendAndWait() would return only after the state to be checked here
    // is over.
    QTest::mouseClick(control<QPushButton>(window, "PushButton1"), Qt::LeftButton);

    // While the post waits, neither button works and the window will not close.
    EXPECT_FALSE(control<QPushButton>(window, "PushButton1")->isEnabled());
    EXPECT_FALSE(control<QPushButton>(window, "aCloseButton")->isEnabled());
    EXPECT_TRUE(control<QProgressBar>(window, "ChasingArrows1")->isVisible());
    // Both ways of leaving are tried, and together they must leave exactly one "Beep" in the log.
    window->close();
    QTest::keyClick(window, Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(prompts.log, QStringList({ "Beep" }));

    // The second entry, after the "Beep", is the outcome.
    ASSERT_TRUE(QTest::qWaitFor([&] { return prompts.log.size() == 2; }, testsupport::hangGuardMs));
    EXPECT_EQ(prompts.log.last(), thanks);
    EXPECT_TRUE(control<QPushButton>(window, "PushButton1")->isEnabled());
    EXPECT_TRUE(control<QPushButton>(window, "aCloseButton")->isEnabled());
    EXPECT_FALSE(control<QProgressBar>(window, "ChasingArrows1")->isVisible());
    EXPECT_EQ(control<QLineEdit>(window, "NameField")->text(), "Ann O'Neil+Co");

    const Pairs pairs = postedPairs(0);
    // Ten common pairs and the message make 11; a pair for the check box would make 12.
    ASSERT_EQ(pairs.size(), 11);
    // The time cannot be known in advance, so it is checked on its own and then copied into the
    // expected pairs.
    expectSendDate(pairs.at(8).second, before);
    Pairs expected = commonPairs("%2A%2A%2A+In+app+feedback+%2A%2A%2A",
        "ann%2Do%5Fneil.x@example.org", "Ann+O'Neil%2BCo",
        "50%25+%5BAcme%5D+%26+Sons%2F%7B%7E%60%5E%24%23%21%2A%28%29%3D%2C%5C%7D",
        pairs.at(8).second);
    // The line break becomes "%0A" and the quotes stay. The two letters beyond ASCII go out as
    // plain UTF-8 bytes, C3 A4 and C3 A9, without escapes.
    expected.emplace_back("Client%2DMessage", "line+one%0Aline+\"two\"+\xC3\xA4\xC3\xA9");
    EXPECT_EQ(pairs, expected);
    delete window;
}

TEST_F(ReportWindowTest, EmptyFieldsArePostedAsTheyAre)
{
    server.route("/emu.php").body("ok");
    SendFeedback *window = SendFeedback::Get();
    window->show();
    sendAndWait(window);
    // The window stays usable after a success, so the same one sends again, and both posts must
    // carry all the keys with empty values.
    sendAndWait(window);
    EXPECT_EQ(prompts.log, QStringList({ thanks, thanks }));
    ASSERT_EQ(server.requests().size(), 2);
    for (qsizetype i = 0; i < 2; ++i) {
        const Pairs pairs = postedPairs(i);
        ASSERT_EQ(pairs.size(), 11);
        Pairs expected
            = commonPairs("%2A%2A%2A+In+app+feedback+%2A%2A%2A", "", "", "", pairs.at(8).second);
        expected.emplace_back("Client%2DMessage", "");
        EXPECT_EQ(pairs, expected);
    }
    delete window;
}

// Only a success status means that the server took the report. Whatever the answer, the form
// went out once, and the window stays open with the message for another try.
TEST_F(ReportWindowTest, OnlyASuccessStatusCountsAsSent)
{
    struct Case
    {
        const char *answer;
        std::function<void(TestHttpServer::Response &)> answerWith;
        QString told;
    };
    const auto status = [](int code) {
        // The code is captured by value, because the returned function is called long after
        // status() has ended.
        return [code](TestHttpServer::Response &response) { response.status(code).body("x"); };
    };
    const auto notSentWith = [](int code) {
        return "MsgBox: Message not sent.\n\nThe server answered with status "
            + QString::number(code) + ", not with success.";
    };
    const Case cases[] = {
        { "200", status(200), thanks },
        { "204", [](TestHttpServer::Response &response) { response.status(204); }, thanks },
        { "404", status(404), notSentWith(404) },
        { "500", status(500), notSentWith(500) },
        { "501", status(501), notSentWith(501) },
    };
    SendFeedback *window = SendFeedback::Get();
    window->show();
    control<QPlainTextEdit>(window, "MessageField")->setPlainText("Still here?");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.answer);
        // A new Response replaces the old one, so that nothing set for the previous case stays in
        // force.
        server.route("/emu.php") = TestHttpServer::Response();
        c.answerWith(server.route("/emu.php"));
        const qsizetype before = server.requests().size();
        prompts.log.clear();
        sendAndWait(window);
        QTest::qWait(100); // room for a second copy of the form, which must not come
        EXPECT_EQ(prompts.log, QStringList { c.told });
        // Counted against the number before this send, since the server keeps the requests of the
        // earlier cases.
        EXPECT_EQ(server.requests().size(), before + 1);
        EXPECT_TRUE(window->isVisible());
        EXPECT_TRUE(control<QPushButton>(window, "PushButton1")->isEnabled());
        EXPECT_EQ(control<QPlainTextEdit>(window, "MessageField")->toPlainText(), "Still here?");
    }
    delete window;
}

// A form that went out whole and got no answer, because the server hung up or stayed silent,
// may have arrived: the person hears so, and the form is not sent again. It does not count as
// sent. The log keeps the error's number.
TEST_F(ReportWindowTest, AFormThatWentOutButGotNoAnswerMayHaveArrived)
{
    // Made before the first send and kept to the end of the test, so it spans both failures.
    const LoggedWarnings log;
    server.route("/emu.php").closeAtOnce();
    SendFeedback *window = SendFeedback::Get();
    window->show();
    control<QPlainTextEdit>(window, "MessageField")->setPlainText("Still here?");
    sendAndWait(window);
    QTest::qWait(100); // room for a second copy of the form, which must not come
    EXPECT_EQ(server.requests().size(), 1);
    server.route("/emu.php") = TestHttpServer::Response();
    server.route("/emu.php").silent();
    // This send ends only when the 10 seconds named in the message are over, so hangGuardMs has to
    // be longer than that.
    sendAndWait(window);
    EXPECT_EQ(server.requests().size(), 2);

    const QString noAnswer = "MsgBox: No answer to the message.\n\nThe message went out, but ";
    const QString mayHaveArrived = " It may have arrived, so it is not sent again.";
    EXPECT_EQ(prompts.log,
        QStringList({ noAnswer + "the server closed or reset the connection without an answer."
                + mayHaveArrived,
            noAnswer + "no answer came within 10 seconds." + mayHaveArrived }));
    // The filter leaves out warnings from elsewhere; the two that remain stand in the order of the
    // sends, first the closed connection, then the silence.
    const QStringList logged = LoggedWarnings::lines().filter("Report: ");
    ASSERT_EQ(logged.size(), 2) << logged.join('\n').toStdString();
    EXPECT_TRUE(logged.at(0).startsWith("Report: socket error 102: "));
    EXPECT_TRUE(logged.at(1).startsWith("Report: socket error -1: "));
    EXPECT_TRUE(control<QPushButton>(window, "PushButton1")->isEnabled());
    EXPECT_EQ(control<QPlainTextEdit>(window, "MessageField")->toPlainText(), "Still here?");
    delete window;
}

// No connection: nothing went out, and the message says why in words.
TEST_F(ReportWindowTest, AServerThatIsGoneSaysSoAndKeepsTheWindow)
{
    // Replaces the address set by the fixture, whose own server keeps running but is not the one
    // asked.
    qputenv("HARROWIN_SERVER", goneServer().toEncoded());
    SendFeedback *window = SendFeedback::Get();
    window->show();
    control<QPlainTextEdit>(window, "MessageField")->setPlainText("Still here?");
    sendAndWait(window); // nobody listens
    EXPECT_EQ(prompts.log, QStringList({ refused }));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(control<QPlainTextEdit>(window, "MessageField")->toPlainText(), "Still here?");
    delete window;
}

// Failures that are not the network's say what they were: an answer past its bound, and a
// server setting that names no server, which sends nothing anywhere.
TEST_F(ReportWindowTest, AnEndlessAnswerOrARefusedServerSaysWhy)
{
    // The body alone is 64 KiB, far below the bound of 1 MB; it is endless() that takes the answer
    // past it.
    server.route("/emu.php").body(QByteArray(64 * 1024, 'e')).endless();
    SendFeedback *window = SendFeedback::Get();
    window->show();
    sendAndWait(window);
    qputenv("HARROWIN_SERVER", "127.0.0.1:" + QByteArray::number(server.port()));
    sendAndWait(window);

    EXPECT_EQ(prompts.log,
        QStringList({ "MsgBox: Message not sent.\n\nThe answer is larger than 1 MB",
            "MsgBox: Message not sent.\n\nHARROWIN_SERVER is no http or https link: "
            "\"127.0.0.1:"
                + QString::number(server.port()) + "\"" }));
    // The one request is that of the first send; the refused setting added none, although a server
    // was listening at that port.
    EXPECT_EQ(server.requests().size(), 1);
    EXPECT_TRUE(control<QPushButton>(window, "PushButton1")->isEnabled());
    delete window;
}

TEST_F(ReportWindowTest, FeedbackLayoutKeepsItsFieldsAndButtonsInPlace)
{
    // The QPointer turns null when the window is deleted, which the end of this test waits for.
    QPointer<SendFeedback> window = SendFeedback::Get();
    window->show();
    EXPECT_EQ(SendFeedback::Get(), window.data());
    EXPECT_EQ(window->windowTitle(), "Send Report");
    EXPECT_EQ(window->size(), QSize(547, 377));
    EXPECT_TRUE(control<QPushButton>(window, "PushButton1")->isDefault());
    EXPECT_EQ(
        control<QLabel>(window, "StaticText4")->text(), "Please fill at least the last field.");
    EXPECT_FALSE(control<QProgressBar>(window, "ChasingArrows1")->isVisible());
    // Each side grows by 100, which shows what stretches and what moves. The fields end at 132 +
    // 495 = 20 + 607 = 627, 20 short of the new width, and the buttons at 437 + 20 = 457, 20 above
    // the lower edge. Gaps of 12 remain between the message field and the buttons (425 to 437),
    // between the two buttons (539 to 551), and between the label and "Close" (451 to 463).
    window->resize(647, 477);
    EXPECT_EQ(control<QLineEdit>(window, "NameField")->geometry(), QRect(132, 13, 495, 22));
    EXPECT_EQ(
        control<QPlainTextEdit>(window, "MessageField")->geometry(), QRect(20, 164, 607, 261));
    EXPECT_EQ(control<QPushButton>(window, "PushButton1")->geometry(), QRect(551, 437, 76, 20));
    EXPECT_EQ(control<QPushButton>(window, "aCloseButton")->geometry(), QRect(463, 437, 76, 20));
    EXPECT_EQ(control<QLabel>(window, "StaticText4")->geometry(), QRect(20, 437, 431, 20));
    EXPECT_EQ(control<QCheckBox>(window, "CheckBox1")->geometry(), QRect(132, 114, 277, 22));

    // "Close" ends the window; the next one is new and empty.
    control<QLineEdit>(window, "NameField")->setText("Ann");
    QTest::mouseClick(control<QPushButton>(window, "aCloseButton"), Qt::LeftButton);
    // Until the old window is gone, Get() would return it again, with "Ann" still in the field.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, testsupport::hangGuardMs));
    SendFeedback *next = SendFeedback::Get();
    EXPECT_EQ(control<QLineEdit>(next, "NameField")->text(), "");
    delete next;
}

TEST_F(ReportWindowTest, BugReportPostsTheFailureAndTheProfileOnlyWhenAsked)
{
    server.route("/emu.php").body("ok");
    SendBugReport *window = SendBugReport::Get();
    window->SetError("7", "'text'[NOE]");
    // ShowModal() returns while the window is open, so the test can go on and work its controls.
    window->ShowModal();
    sendAndWait(window);
    // Ticked only after the first send, so the two requests differ in the profile and, at most, in
    // the date.
    control<QCheckBox>(window, "IncludeSystemProfileCheckBox")->setChecked(true);
    sendAndWait(window);
    EXPECT_EQ(prompts.log, QStringList({ thanks, thanks }));

    const Pairs plain = postedPairs(0);
    // Ten common pairs, the error's code and text, and the message make 13.
    ASSERT_EQ(plain.size(), 13);
    Pairs expected
        = commonPairs("%2A%2A%2A+In+app+bug+report+%2A%2A%2A", "", "", "", plain.at(8).second);
    expected.emplace_back("Bug%2DCode", "7");
    expected.emplace_back("Bug%2DMessage", "'text'%5BNOE%5D");
    // The message field was not touched, so the text it starts with is posted as the message.
    expected.emplace_back("Client%2DMessage", "Add+descriptive+information+here.");
    EXPECT_EQ(plain, expected);

    const Pairs profiled = postedPairs(1);
    ASSERT_EQ(profiled.size(), 14);
    // Index 8 is left out, since the second send may fall in a later second. The two slices
    // compare 0 to 7 and 9 to 12, and the profile follows as an additional pair at 13.
    EXPECT_EQ(profiled.mid(0, 8), expected.mid(0, 8));
    EXPECT_EQ(profiled.mid(9, 4), expected.mid(9, 4));
    EXPECT_EQ(profiled.at(13).first, "System%2DProfile");
    // Only the start of the profile is compared, in decoded form.
    EXPECT_TRUE(decoded(profiled.at(13).second).startsWith("\n- Application specific\n\nVersion "));
    delete window;
}

TEST_F(ReportWindowTest, BugReportIsModalAndTellsWhenItHasBeenClosed)
{
    QPointer<SendBugReport> window = SendBugReport::Get();
    EXPECT_EQ(window->windowTitle(), "Bug Reporter");
    EXPECT_TRUE(control<QLineEdit>(window, "ErrorCode")->isReadOnly());
    EXPECT_TRUE(control<QLineEdit>(window, "ErrorMessage")->isReadOnly());
    EXPECT_FALSE(control<QCheckBox>(window, "IncludeSystemProfileCheckBox")->isChecked());
    EXPECT_EQ(control<QCheckBox>(window, "IncludeSystemProfileCheckBox")->toolTip(),
        "This will include technical information, but no privacy related details.");
    // Attached before the window is shown, so that its closing cannot be missed.
    QSignalSpy finished(window.data(), &QDialog::finished);
    window->ShowModal();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowModality(), Qt::ApplicationModal);

    // Widening moves nothing into the company field beside the name.
    window->resize(747, 477);
    const QRect name = control<QLineEdit>(window, "NameField")->geometry();
    const QRect company = control<QLineEdit>(window, "CompanyField")->geometry();
    // The company field takes up the added width and ends at 335 + 397 = 732, where the message
    // field ends too (25 + 707), 15 short of the window's 747.
    EXPECT_EQ(company, QRect(335, 19, 397, 21));
    // right() is the last column inside the name field, so that field has to end at 334 or before.
    EXPECT_LT(name.right(), company.left());
    EXPECT_EQ(
        control<QPlainTextEdit>(window, "MessageField")->geometry(), QRect(25, 225, 707, 192));
    EXPECT_EQ(control<QPushButton>(window, "PushButton1")->geometry(), QRect(651, 442, 76, 20));
    // The label and the button share their lower edge: 429 + 33 = 442 + 20 = 462.
    EXPECT_EQ(control<QLabel>(window, "StaticText6")->geometry(), QRect(25, 429, 536, 33));

    QTest::keyClick(window, Qt::Key_Escape);
    // The signal has come by the time the key press returns, while the deletion may follow later
    // and is waited for.
    EXPECT_EQ(finished.size(), 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, testsupport::hangGuardMs));
    EXPECT_TRUE(prompts.log.isEmpty());
}
