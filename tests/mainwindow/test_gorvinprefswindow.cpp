/*
 * Tests the preferences window together with the file behind it: what the controls show on
 * opening, what each change writes, and what reverting and closing do. A test usually stores
 * values through the global preferences, opens the window, works its controls and then reads the
 * file back through a new QVAppPreferences, so that it sees what was written and not what an
 * object still remembers. Values are compared as text that includes their kind, because opening
 * the window alone turns the stored number of workers from an integer into a double. Init has to
 * run before the window is requested.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

#include "foundation/qvapppreferences.h"
#include "foundation/qvglobals.h"
#include "mainwindow/gorvinprefswindow.h"
#include "platform/exceptions.h"
#include "tests/foundation/describevalue.h"
#include "tests/support/qtprinters.h"
#include "tests/support/recordingprompts.h"
#include "tests/support/windowmanagerclose.h"

namespace {

// The order matters: stored() joins the entries in this order, and storedWith() spells out the
// same one.
const QStringList programKeys
    = { "enableUpdateCheck", "localDownloadFolder", "numberOfWorkers", "fastScrollThumbnail" };

QByteArray preferencesFile()
{
    QFile file(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + "/com.quorvel.Harrowin.plist");
    // A file that cannot be opened reads as empty, so a test that compares two readings should
    // first check that the content is there.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The program's keys as a store made afresh reads them from the file, with their kinds:
// 20 is an integer, 20d would be a double.
QString stored()
{
    const QVAppPreferences fresh;
    QStringList entries;
    for (const QString &key : programKeys)
        entries << key + "=" + describeValue(fresh.GetProperty(key));
    return entries.join(", ");
}

// The number of workers as describeValue gives it: "20" an integer, "20d" a double.
QString storedWith(const QString &workers)
{
    return QStringLiteral("enableUpdateCheck=false, localDownloadFolder=\"\", numberOfWorkers=%1, "
                          "fastScrollThumbnail=false")
        .arg(workers);
}

class PreferencesWindow : public ::testing::Test
{
protected:
    void SetUp() override { QVGlobals::Init(); }
    // Deleting through the QPointer is harmless when a test has already closed the window, as the
    // pointer is null by then.
    void TearDown() override { delete window; }

    static void store(const QString &key, const Value &value)
    {
        QVGlobals::GetPreferences()->SetProperty(key, value);
    }
    void open()
    {
        // Once the previous window is deleted, this yields a new one that reads the preferences
        // again; tests that open twice rely on it.
        window = GorvinPrefsWindow::Get();
        window->show();
    }
    template <typename Control> Control *control(const char *name)
    {
        // The search goes by type as well as by name, so a control of another class counts as
        // missing. The failure is recorded, but the null pointer is still returned to the caller.
        auto *found = window->findChild<Control *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    QCheckBox *updateBox() { return control<QCheckBox>("CheckBox1"); }
    QCheckBox *fastBox() { return control<QCheckBox>("FastThumnailScrollCheckBox"); }
    QComboBox *popup() { return control<QComboBox>("NrOfWorkersPopup"); }
    QTabWidget *tabs() { return control<QTabWidget>("TabPanel1"); }

    RecordingPrompts prompts;
    QPointer<GorvinPrefsWindow> window;
};

struct Placed
{
    const char *name;
    QRect rect;
    int tab; // -1: on the window
};

} // namespace

TEST_F(PreferencesWindow, OpensAsLaidOutWithEachControlOnItsTab)
{
    open();
    EXPECT_EQ(window->windowTitle(), "Preferences");
    EXPECT_EQ(window->size(), QSize(512, 296));
    // Equal limits mean that the window cannot be resized.
    EXPECT_EQ(window->minimumSize(), window->maximumSize());
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_EQ(window->palette().color(QPalette::Window), QColor("#E3E3E3"));

    const QStringList captions = { "User Interface", "Internet", "Updates" };
    ASSERT_EQ(tabs()->count(), captions.size());
    for (int tab = 0; tab < captions.size(); ++tab)
        EXPECT_EQ(tabs()->tabText(tab), captions[tab]);
    EXPECT_EQ(tabs()->currentIndex(), 0);

    const Placed controls[] = {
        { "TabPanel1", { 20, 14, 472, 232 }, -1 },
        { "SaveButton", { 389, 258, 103, 20 }, -1 },
        { "PushButton1", { 20, 258, 133, 20 }, -1 },
        { "CheckBox1", { 48, 50, 429, 20 }, 2 },
        { "StaticText12", { 42, 221, 428, 15 }, 2 },
        { "Separator3", { 42, 205, 428, 4 }, 2 },
        { "StaticText1", { 48, 50, 188, 20 }, 1 },
        { "NrOfWorkersPopup", { 248, 50, 101, 20 }, 1 },
        { "FastThumnailScrollCheckBox", { 48, 50, 416, 20 }, 0 },
    };
    // Every control is checked on every tab, hidden ones included. CheckBox1 belongs to tab 2, for
    // instance, so it must be invisible while tabs 0 and 1 are current; the ones with -1 must be
    // visible throughout.
    for (int tab = 0; tab < captions.size(); ++tab) {
        tabs()->setCurrentIndex(tab);
        for (const Placed &placed : controls) {
            QWidget *widget = control<QWidget>(placed.name);
            EXPECT_EQ(widget->geometry(), placed.rect) << placed.name;
            EXPECT_EQ(widget->isVisible(), placed.tab < 0 || placed.tab == tab)
                << placed.name << " on tab " << tab;
        }
    }

    EXPECT_EQ(control<QPushButton>("SaveButton")->text(), "Close");
    EXPECT_TRUE(control<QPushButton>("SaveButton")->isDefault());
    EXPECT_EQ(control<QPushButton>("PushButton1")->text(), "Revert to Defaults");
    EXPECT_EQ(updateBox()->text(), "Check for updates when application starts");
    EXPECT_EQ(control<QLabel>("StaticText12")->text(), "Requires an active internet connection.");
    EXPECT_EQ(control<QLabel>("StaticText1")->text(), "Number of paralllel Downloads");
    EXPECT_EQ(fastBox()->text(), "Fast scrolling of thumbnail view.");
    EXPECT_EQ(fastBox()->toolTip(), "If checked, doubles the scroll speed.");
    QStringList rows;
    for (int row = 0; row < popup()->count(); ++row)
        rows << popup()->itemText(row);
    EXPECT_EQ(rows, QStringList({ "5", "10", "20", "30" }));
}

// The start-up stores the integer 20; the row that shows it stores its number as a double.
TEST_F(PreferencesWindow, TheDefaultsShowUntickedAndTwentyAndStayStored)
{
    // Has to be checked before the window opens, because opening it already rewrites the number.
    ASSERT_EQ(stored(), storedWith("20"));
    open();
    EXPECT_FALSE(updateBox()->isChecked());
    EXPECT_FALSE(fastBox()->isChecked());
    EXPECT_EQ(popup()->currentText(), "20");
    EXPECT_EQ(stored(), storedWith("20d"));
}

// The window shows the file as it stands, also what another program wrote into it since.
TEST_F(PreferencesWindow, ShowsWhatAnotherProgramStoredMeanwhile)
{
    // A separate store stands in for the other program: it changes the file without going through
    // the global preferences object that the window uses.
    QVAppPreferences other;
    other.SetNumberOfWorkers(10);
    other.SetFastScrollThumbnail(true);
    open();
    EXPECT_EQ(popup()->currentText(), "10");
    EXPECT_TRUE(fastBox()->isChecked());
}

TEST_F(PreferencesWindow, StoredTicksShowAndStayStored)
{
    store("enableUpdateCheck", true);
    store("fastScrollThumbnail", true);
    open();
    EXPECT_TRUE(updateBox()->isChecked());
    EXPECT_TRUE(fastBox()->isChecked());
    // Showing a ticked box must not toggle or clear the stored value, so the file is read again
    // after opening.
    const QVAppPreferences fresh;
    EXPECT_EQ(describeValue(fresh.GetProperty("enableUpdateCheck")), "true");
    EXPECT_EQ(describeValue(fresh.GetProperty("fastScrollThumbnail")), "true");
}

// Every kind that the file may hold is read as the number it holds; the row that shows it
// stores its number as a double.
TEST_F(PreferencesWindow, ThePopupShowsTheStoredNumberOrFiveAndStoresItAsADouble)
{
    struct Case
    {
        Value stored;
        QString row;
        QString storedAfter;
    };
    // Two rules meet here. The value is first cut to a whole number, so 10.7 becomes 10 and picks
    // the row "10"; a number without a row, such as 7, falls back to the first row, "5". The row
    // that ends up selected is then written back, so 7 is replaced by 5d in the file.
    const Case cases[] = {
        { std::int32_t { 30 }, "30", "30d" },
        { 10.0, "10", "10d" },
        { 10.7, "10", "10d" }, // read as a whole number first
        { QStringLiteral("5"), "5", "5d" },
        { QStringLiteral("20.0"), "20", "20d" },
        { std::int32_t { 7 }, "5", "5d" }, // no row offers it
        { std::int32_t { 0 }, "5", "5d" },
        { std::int32_t { -20 }, "5", "5d" },
    };
    for (const Case &c : cases) {
        store("numberOfWorkers", c.stored);
        open();
        EXPECT_EQ(popup()->currentText(), c.row) << describeValue(c.stored).toStdString();
        EXPECT_EQ(describeValue(QVAppPreferences().GetProperty("numberOfWorkers")), c.storedAfter)
            << describeValue(c.stored).toStdString();
        // Clears the QPointer too, so that open() in the next round gets a window built from the
        // next stored value.
        delete window;
    }
}

TEST_F(PreferencesWindow, EveryChangeIsStoredAtOnceWithItsKindAndNothingElse)
{
    open();
    QTest::mouseClick(fastBox(), Qt::LeftButton);
    // Comparing the whole text, with one entry replaced, also proves that the other three keys
    // kept their values and kinds.
    EXPECT_EQ(stored(),
        storedWith("20d").replace("fastScrollThumbnail=false", "fastScrollThumbnail=true"));
    QTest::mouseClick(fastBox(), Qt::LeftButton);
    EXPECT_EQ(stored(), storedWith("20d"));

    // The box lies on the page of tab 2, which is hidden until that tab is current.
    tabs()->setCurrentIndex(2);
    QTest::mouseClick(updateBox(), Qt::LeftButton);
    EXPECT_EQ(
        stored(), storedWith("20d").replace("enableUpdateCheck=false", "enableUpdateCheck=true"));
    QTest::mouseClick(updateBox(), Qt::LeftButton);
    EXPECT_EQ(stored(), storedWith("20d"));

    // A row stores its number as a double, "5" as well; no row at all stores the integer 5.
    tabs()->setCurrentIndex(1);
    // Selecting a row from code counts as a change just as a user's choice does, so it is stored
    // without a click.
    popup()->setCurrentIndex(1);
    EXPECT_EQ(stored(), storedWith("10d"));
    popup()->setCurrentIndex(0);
    EXPECT_EQ(stored(), storedWith("5d"));
    popup()->setCurrentIndex(-1);
    EXPECT_EQ(stored(), storedWith("5"));
    EXPECT_TRUE(prompts.log.isEmpty());
}

TEST_F(PreferencesWindow, RevertToDefaultsStoresAndShowsTheDefaultsAndForgetsTheFolder)
{
    // The values stored here differ from the defaults, so that each one shows whether the button
    // really reset it.
    store("enableUpdateCheck", true);
    store("fastScrollThumbnail", true);
    store("numberOfWorkers", std::int32_t { 30 });
    store("localDownloadFolder", QStringLiteral("L2hvbWUvc29tZW9uZQ=="));
    store("somebodyElses", QStringLiteral("kept"));
    open();
    QTest::mouseClick(control<QPushButton>("PushButton1"), Qt::LeftButton);

    EXPECT_FALSE(updateBox()->isChecked());
    EXPECT_FALSE(fastBox()->isChecked());
    EXPECT_EQ(popup()->currentText(), "20");
    // The expected text has an empty localDownloadFolder, which covers the forgotten folder. The
    // number is 20d because showing the default selects its row, and a row stores a double.
    EXPECT_EQ(stored(), storedWith("20d"));
    // Reverting resets the program's own keys one by one and does not clear the file: a foreign
    // key must survive.
    EXPECT_EQ(QVAppPreferences().GetProperty("somebodyElses").StringValue(), "kept");
    EXPECT_TRUE(prompts.log.isEmpty()); // no confirmation
    EXPECT_TRUE(window->isVisible());
}

TEST_F(PreferencesWindow, CloseAndReturnWriteNothingAndTheNextWindowShowsTheStoredValues)
{
    open();
    tabs()->setCurrentIndex(2);
    QTest::mouseClick(updateBox(), Qt::LeftButton);
    // Taken after the click has been stored, so any later difference could only come from closing
    // or reopening.
    const QByteArray before = preferencesFile();
    ASSERT_TRUE(before.contains("<key>enableUpdateCheck</key>\n\t<true/>"));

    // Return, wherever the focus is, presses the default button "Close".
    QTest::keyClick(updateBox(), Qt::Key_Return);
    // Closing only schedules the deletion, and no event loop runs here to carry it out, so the
    // pending deletions are delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(preferencesFile(), before);

    // "Close" is the way out: the window manager's close box and Alt+F4 are refused.
    open();
    // The current tab is not remembered: the last window was closed on tab 2 and the new one
    // starts on tab 0.
    EXPECT_EQ(tabs()->currentIndex(), 0);
    EXPECT_TRUE(updateBox()->isChecked());
    EXPECT_FALSE(closeAsWindowManager(window));
    EXPECT_TRUE(window->isVisible());
    QTest::mouseClick(control<QPushButton>("SaveButton"), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
    EXPECT_EQ(preferencesFile(), before);
}

// Before start-up has made the preferences, the window cannot be made: a nil-object failure
// for the unhandled-exception path, and the next request after start-up makes a window.
TEST(PreferencesWindowBeforeStartup, FailsAsANilObject)
{
    // This is a plain TEST because the fixture's SetUp would call Init and so create the
    // preferences whose absence is tested.
    ASSERT_EQ(QVGlobals::GetPreferences(), nullptr);
    EXPECT_THROW(GorvinPrefsWindow::Get(), NilObjectException);
    QVGlobals::Init();
    // The failed request must not leave a half-made window behind that this call would hand out.
    const QPointer<GorvinPrefsWindow> window = GorvinPrefsWindow::Get();
    EXPECT_FALSE(window.isNull());
    delete window;
}
