#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include "foundation/appversion.h"
#include "online/checkversionwindow.h"
#include "online/networkfailure.h"
#include "platform/httpresult.h"
#include "tests/online/onlinetesting.h"
#include "tests/support/qtprinters.h"
#include "tests/support/recordingprompts.h"
#include "tests/support/runtask.h"
#include "tests/support/testhttpserver.h"

using testsupport::TestHttpServer;

namespace {

const QByteArray listPath = "/downloads/Harrowin.plist";

class CheckVersionWindowTest : public ::testing::Test
{
protected:
    CheckVersionWindowTest()
    {
        qputenv("HARROWIN_SERVER", server.url().toString().toUtf8());
        window->show();
    }
    ~CheckVersionWindowTest() override { delete window; }

    template <typename Control> Control *control(const char *name)
    {
        auto *found = window->findChild<Control *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QString message() { return control<QLabel>("MessageField")->text(); }
    // Whether the message field shows its text whole: wrapped as the field wraps it, the
    // text takes no more room than the field has.
    void expectMessageWhole()
    {
        const auto *field = control<QLabel>("MessageField");
        const int flags = int(field->alignment()) | (field->wordWrap() ? Qt::TextWordWrap : 0);
        const QRect needed
            = field->fontMetrics().boundingRect(field->contentsRect(), flags, field->text());
        EXPECT_TRUE(field->contentsRect().contains(needed))
            << needed.width() << "x" << needed.height() << " in " << field->width() << "x"
            << field->height();
    }
    // Presses "Check" and waits until the window shows an outcome other than the one before.
    void checkAndWait()
    {
        control<QLabel>("MessageField")->setText(QStringLiteral("-"));
        QTest::mouseClick(control<QPushButton>("PushButton1"), Qt::LeftButton);
        EXPECT_TRUE(control<QProgressBar>("ProgressIndicator")->isVisible());
        EXPECT_TRUE(QTest::qWaitFor([this] { return message() != "-"; }, testsupport::hangGuardMs));
    }

    TestHttpServer server;
    RecordingPrompts prompts;
    CheckVersionWindow *window = CheckVersionWindow::Get();
};

} // namespace

TEST_F(CheckVersionWindowTest, OpensWithTheInstalledVersionAndNothingToOpen)
{
    EXPECT_EQ(window->windowTitle(), "Update Check");
    // The minimum height is larger than the layout's, so the window opens at it.
    EXPECT_EQ(window->size(), QSize(429, 326));
    EXPECT_EQ(window->minimumSize(), QSize(429, 326));
    EXPECT_EQ(window->maximumSize(), QSize(32000, 32000));
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor("#E3E3E3"));
    EXPECT_EQ(control<QLabel>("VersionField")->text(), AppVersion::ShortVersion());
    EXPECT_EQ(control<QLabel>("StaticText5")->text(), "Installed Version");
    EXPECT_EQ(control<QLabel>("StaticText1")->text(), "Avail. Version");
    EXPECT_EQ(control<QLabel>("StaticText2")->text(), "Details");
    EXPECT_EQ(message(), " ");
    EXPECT_EQ(control<QLineEdit>("VersionText")->text(), " ");
    EXPECT_FALSE(control<QProgressBar>("ProgressIndicator")->isVisible());
    EXPECT_FALSE(control<QLineEdit>("productURLText")->isVisible());
    EXPECT_FALSE(control<QLineEdit>("downloadURLText")->isVisible());
    auto *check = control<QPushButton>("PushButton1");
    EXPECT_EQ(check->text(), "Check");
    EXPECT_TRUE(check->isDefault());
    EXPECT_EQ(check->toolTip(),
        "Check for updates.\n\nThis operation requires an active internet connection.");
    EXPECT_FALSE(control<QPushButton>("OpenDownloadButton")->isEnabled());
    EXPECT_FALSE(control<QPushButton>("OpenInfoPageButton")->isEnabled());
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(CheckVersionWindowTest, ResizingGrowsTheNotesAndKeepsTheButtonsAtTheBottomRight)
{
    window->resize(529, 426); // 100 wider and taller than it opened, 130 taller than its layout
    EXPECT_EQ(control<QPlainTextEdit>("ReleaseNotesField")->geometry(), QRect(138, 92, 365, 272));
    EXPECT_EQ(control<QLineEdit>("VersionText")->geometry(), QRect(138, 60, 365, 20));
    EXPECT_EQ(control<QLabel>("MessageField")->geometry(), QRect(180, 2, 247, 42));
    EXPECT_EQ(control<QPushButton>("PushButton1")->geometry(), QRect(435, 14, 69, 20));
    EXPECT_EQ(control<QPushButton>("OpenDownloadButton")->geometry(), QRect(357, 389, 147, 22));
    EXPECT_EQ(control<QPushButton>("OpenInfoPageButton")->geometry(), QRect(206, 389, 139, 22));
    EXPECT_EQ(control<QProgressBar>("ProgressIndicator")->geometry(), QRect(14, 389, 16, 16));
    EXPECT_EQ(control<QLabel>("VersionField")->geometry(), QRect(138, 14, 34, 20));
}

TEST_F(CheckVersionWindowTest, ANewerVersionShowsItsDetailsAndOpensTheFirstDownloadLink)
{
    server.route(listPath).body(versionList("9.0", "Faster.\nSafer.", "https://maker.example/h",
        { "https://maker.example/h-9.tar.gz", "https://mirror.example/h-9.tar.gz" }));
    checkAndWait();
    EXPECT_EQ(message(), "New version found");
    EXPECT_FALSE(control<QProgressBar>("ProgressIndicator")->isVisible());
    EXPECT_EQ(control<QLineEdit>("VersionText")->text(), "9.0");
    EXPECT_EQ(control<QPlainTextEdit>("ReleaseNotesField")->toPlainText(), "Faster.\nSafer.");
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().constFirst().target, listPath);

    auto *download = control<QPushButton>("OpenDownloadButton");
    auto *page = control<QPushButton>("OpenInfoPageButton");
    ASSERT_TRUE(download->isEnabled());
    ASSERT_TRUE(page->isEnabled());
    QTest::mouseClick(download, Qt::LeftButton);
    QTest::mouseClick(page, Qt::LeftButton);
    EXPECT_EQ(prompts.log,
        QStringList(
            { "ShowURL: https://maker.example/h-9.tar.gz", "ShowURL: https://maker.example/h" }));
}

TEST_F(CheckVersionWindowTest, ReturnChecksAndTheSameVersionSaysSo)
{
    server.route(listPath).body(versionList(AppVersion::ShortVersion()));
    QTest::keyClick(window, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor(
        [this] { return message() == "No new version"; }, testsupport::hangGuardMs));
    EXPECT_EQ(server.requests().size(), 1);
    // The list names neither a page nor a download.
    EXPECT_FALSE(control<QPushButton>("OpenDownloadButton")->isEnabled());
    EXPECT_FALSE(control<QPushButton>("OpenInfoPageButton")->isEnabled());
}

TEST_F(CheckVersionWindowTest, LinksOtherThanHttpAreNeverOffered)
{
    server.route(listPath).body(
        versionList("9.0", "", "javascript:alert(1)", { "file:///etc/passwd" }));
    checkAndWait();
    EXPECT_EQ(message(), "New version found");
    EXPECT_FALSE(control<QPushButton>("OpenDownloadButton")->isEnabled());
    EXPECT_FALSE(control<QPushButton>("OpenInfoPageButton")->isEnabled());
    EXPECT_TRUE(prompts.log.isEmpty());
}

TEST_F(CheckVersionWindowTest, AFailedCheckEmptiesTheResultButKeepsTheEarlierLinks)
{
    server.route(listPath).body(
        versionList("9.0", "Notes", "http://maker.example/h", { "http://maker.example/h.tgz" }));
    checkAndWait();
    server.route(listPath).status(404).body("<?xml?>");
    checkAndWait();
    EXPECT_EQ(message(), "404 error returned from server");
    EXPECT_EQ(control<QLineEdit>("VersionText")->text(), "");
    EXPECT_EQ(control<QPlainTextEdit>("ReleaseNotesField")->toPlainText(), "");
    QTest::mouseClick(control<QPushButton>("OpenDownloadButton"), Qt::LeftButton);
    EXPECT_EQ(prompts.log, QStringList({ "ShowURL: http://maker.example/h.tgz" }));
}

// Network failures are told in words, each of them whole in the field.
TEST_F(CheckVersionWindowTest, NetworkFailuresShowInWordsAndWhole)
{
    server.route(listPath).closeAtOnce();
    checkAndWait();
    EXPECT_EQ(message(), "The server closed or reset the connection.");
    expectMessageWhole();
    qputenv("HARROWIN_SERVER", goneServer().toEncoded());
    checkAndWait();
    EXPECT_EQ(message(), "The server refused the connection.");
    expectMessageWhole();
    EXPECT_FALSE(control<QProgressBar>("ProgressIndicator")->isVisible());
    EXPECT_FALSE(control<QPushButton>("OpenDownloadButton")->isEnabled());

    const auto *field = control<QLabel>("MessageField");
    const int flags = int(field->alignment()) | Qt::TextWordWrap;
    QStringList told = { "Timed out: no whole answer within 30 seconds." };
    for (int number = static_cast<int>(HttpError::Aborted);
         number <= static_cast<int>(HttpError::NetworkFailure); ++number)
        told.append(NetworkFailure::Words(static_cast<HttpError>(number), QString()));
    told.append(NetworkFailure::Words(HttpError::TimedOut, QString()));
    for (const QString &words : told) {
        const QRect needed = field->fontMetrics().boundingRect(field->contentsRect(), flags, words);
        EXPECT_TRUE(field->contentsRect().contains(needed)) << words.toStdString();
    }
}

// A setting that names no server is told in the window; nothing is asked of any host.
TEST_F(CheckVersionWindowTest, ARefusedServerSettingIsToldAndNothingIsSent)
{
    qputenv("HARROWIN_SERVER", "127.0.0.1:" + QByteArray::number(server.port()));
    QTest::mouseClick(control<QPushButton>("PushButton1"), Qt::LeftButton);
    EXPECT_TRUE(message().startsWith("HARROWIN_SERVER is no http or https link: \"127."))
        << message().toStdString();
    EXPECT_EQ(control<QLabel>("MessageField")->toolTip(),
        "HARROWIN_SERVER is no http or https link: \"127.0.0.1:" + QString::number(server.port())
            + "\"");
    expectMessageWhole();
    EXPECT_FALSE(control<QProgressBar>("ProgressIndicator")->isVisible());
    QTest::qWait(100);
    EXPECT_TRUE(server.requests().isEmpty());
}

// What a list may carry, in one endless word, is cut to what the window can lay out at once:
// the notes and the version show their beginning and an ellipsis. A link too long to be real
// is not offered, since a cut one would open the wrong page.
TEST_F(CheckVersionWindowTest, OverlongTextsOfTheListAreCutAndOverlongLinksRefused)
{
    const QString notes = QStringLiteral("Begin") + QString(500000, QLatin1Char('x'));
    const QString version = QStringLiteral("9") + QString(100000, QLatin1Char('1'));
    const QString link
        = QStringLiteral("https://maker.example/") + QString(10000, QLatin1Char('p'));
    server.route(listPath).body(versionList(version, notes, link, { link }));
    checkAndWait();

    EXPECT_EQ(message(), "New version found");
    const QString shownNotes = control<QPlainTextEdit>("ReleaseNotesField")->toPlainText();
    EXPECT_EQ(shownNotes, notes.first(4000) + QChar(0x2026));
    EXPECT_EQ(control<QLineEdit>("VersionText")->text(), version.first(200) + QChar(0x2026));
    EXPECT_FALSE(control<QPushButton>("OpenDownloadButton")->isEnabled());
    EXPECT_FALSE(control<QPushButton>("OpenInfoPageButton")->isEnabled());
}

// Every outcome can be read whole at the window's smallest size: the message wraps within its
// field, and the field lies clear of the installed version, the button and the line.
TEST_F(CheckVersionWindowTest, EveryMessageFitsItsFieldBesideTheInstalledVersion)
{
    struct Case
    {
        int status;
        QByteArray body;
        QString message;
    };
    const Case cases[] = {
        { 200, versionList("9.0"), "New version found" },
        { 404, "", "404 error returned from server" },
        { 200, "no XML here", "File was not valid XML" },
        { 200, "<?xml version=\"1.0\"?><plist/>", "productVersion tag was not found" },
        { 200, "<?xml version=\"1.0\"?><key>productVersion</key>",
            "string key after productVersion tag was not found" },
        { 200, "<?xml version=\"1.0\"?><key>productVersion</key><string>9.0",
            "The closing tag for the version string was not found" },
    };
    const auto *field = control<QLabel>("MessageField");
    ASSERT_EQ(window->size(), window->minimumSize());
    for (const char *neighbour : { "VersionField", "PushButton1", "Separator1", "VersionText" })
        EXPECT_FALSE(field->geometry().intersects(control<QWidget>(neighbour)->geometry()))
            << neighbour;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        server.route(listPath).status(c.status).body(c.body);
        checkAndWait();
        EXPECT_EQ(message(), c.message);
        expectMessageWhole();
    }
}

// A refused server setting shows whole in the field as well: the message wraps, and a link too
// long for the field loses characters from its middle, so that how it begins and ends shows.
// The whole message is the field's help tag.
TEST_F(CheckVersionWindowTest, ARefusedServerSettingShowsWholeWithALongLinkShortened)
{
    const QString link
        = "ftp://downloads.maker.example/pub/harrowin/releases/latest/versions.plist";
    const QString refused = "HARROWIN_SERVER is no http or https link: \"" + link + "\"";
    qputenv("HARROWIN_SERVER", link.toUtf8());
    QTest::mouseClick(control<QPushButton>("PushButton1"), Qt::LeftButton);
    expectMessageWhole();
    EXPECT_TRUE(message().startsWith("HARROWIN_SERVER is no http or https link: "
                                     "\"ftp://"))
        << message().toStdString();
    EXPECT_TRUE(message().endsWith("plist\"")) << message().toStdString();
    EXPECT_TRUE(message().contains(QChar(0x2026))) << message().toStdString();
    EXPECT_EQ(control<QLabel>("MessageField")->toolTip(), refused);
}
