#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "foundation/menuhandlers.h"
#include "foundation/qvapppreferences.h"
#include "foundation/qvglobals.h"
#include "linkstore/encrypttolva.h"
#include "linkstore/linkstoresettings.h"
#include "linkstore/qvcrypt.h"
#include "linkstore/qvmodeldb_gorvin.h"
#include "platform/database.h"
#include "platform/recordset.h"
#include "tests/support/qtprinters.h"
#include "tests/support/recordingprompts.h"
#include "tests/support/windowmanagerclose.h"
#include "views/linkmanager.h"
#include "views/qveditfield.h"
#include "views/qvlistbox.h"

namespace {

const QList<QVRecord> samples = QVModelDB_Gorvin::SampleLinks();

QString sample(int row, const char *field)
{
    return QString::fromUtf8(samples.at(row).Value(field));
}

// A Link Manager over a link database of its own, shown on the offscreen screen.
class LinkManagerWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        qputenv("HARROWIN_DATABASE_FOLDER", folder.path().toUtf8());
        EncryptTolva::loadPlugin();
    }

    void open()
    {
        window = std::make_unique<LinkManager>();
        window->show();
        list = control<QVListBox>("QueriesListBox");
        title = control<QVEditField>("LinkTitleField");
        url = control<QVEditField>("LinkURLField");
        comment = control<QVEditField>("LinkCommentField");
    }

    template <typename Control = QWidget> Control *control(const char *name) const
    {
        auto *found = window->findChild<Control *>(QLatin1String(name));
        EXPECT_TRUE(found) << name;
        return found;
    }

    void press(const char *button) const { control<QPushButton>(button)->click(); }

    QString databasePath() const { return QDir(folder.path()).filePath("Links.qvHR"); }

    // Every row of the file as a second connection reads it, deciphered.
    QList<QStringList> storedLinks() const
    {
        QVCrypt crypt;
        crypt.Init(LinkStoreSettings::Password());
        Database database;
        EXPECT_TRUE(database.Open(databasePath()));
        const auto rows = database.Select("select title, url, comment from link order by rowid");
        QList<QStringList> links;
        for (; rows && !rows->AtEnd(); rows->MoveNext()) {
            QStringList link;
            for (qsizetype field = 1; field <= 3; ++field)
                link.append(QString::fromUtf8(crypt.Decode(rows->Field(field))));
            links.append(link);
        }
        return links;
    }

    void expectFieldsShow(int row) const
    {
        SCOPED_TRACE(row);
        EXPECT_EQ(title->text(), sample(row, "title"));
        EXPECT_EQ(url->text(), sample(row, "url"));
        EXPECT_EQ(comment->text(), "");
        const QList<QWidget *> controls
            = { title, url, comment, control("DeleteInvButton"), control("CloneButton") };
        for (QWidget *enabled : controls)
            EXPECT_TRUE(enabled->isEnabled()) << enabled->objectName().toStdString();
    }

    void expectNothingSelected() const
    {
        EXPECT_EQ(list->SelectedRow(), -1);
        for (QVEditField *field : { title, url, comment }) {
            EXPECT_EQ(field->text(), "");
            EXPECT_FALSE(field->isEnabled());
        }
        EXPECT_FALSE(control("DeleteInvButton")->isEnabled());
        EXPECT_FALSE(control("CloneButton")->isEnabled());
        EXPECT_TRUE(control("AddInvButton")->isEnabled());
    }

    RecordingPrompts prompts;
    QTemporaryDir folder;
    std::unique_ptr<LinkManager> window;
    QVListBox *list = nullptr;
    QVEditField *title = nullptr;
    QVEditField *url = nullptr;
    QVEditField *comment = nullptr;
};

TEST_F(LinkManagerWindow, FirstStartShowsTheSampleLinksWithNothingSelected)
{
    open();
    ASSERT_EQ(list->rowCount(), samples.size());
    EXPECT_EQ(samples.size(), 11);
    EXPECT_EQ(control<QLabel>("CountInfoField")->text(), "11 items");
    EXPECT_TRUE(control("LagerListHelpText")->isHidden());
    for (int row = 0; row < list->rowCount(); ++row) {
        EXPECT_EQ(list->item(row, 0)->text(), sample(row, "title"));
        EXPECT_EQ(list->item(row, 1)->text(), sample(row, "url"));
    }
    expectNothingSelected();
    EXPECT_EQ(prompts.log.filter("created a new default database").size(), 1)
        << prompts.log.join('\n').toStdString();
}

TEST_F(LinkManagerWindow, LaysOutItsControlsAndFollowsTheWindowSize)
{
    open();
    EXPECT_EQ(window->windowTitle(), "Link Manager");
    EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(window->centralWidget()->size(), QSize(651, 302));
    EXPECT_TRUE(window->menuBar());
    EXPECT_TRUE(control("CheckBox1")->isHidden());

    window->resize(window->size() + QSize(100, 50));
    EXPECT_EQ(control("BevelButton2")->geometry(), QRect(641, 323, 90, 22));
    EXPECT_EQ(list->geometry(), QRect(0, 0, 302, 313));
    EXPECT_EQ(comment->geometry(), QRect(316, 171, 415, 140));
    EXPECT_EQ(title->geometry(), QRect(316, 41, 415, 22));
}

// Nothing opens the window again, so a close asked for by the window manager (its close box
// or Alt+F4) is refused; the program's own end, which closes every window, still closes it.
TEST_F(LinkManagerWindow, OnlyTheProgramClosesIt)
{
    open();
    EXPECT_FALSE(closeAsWindowManager(window.get()));
    EXPECT_TRUE(window->isVisible());

    QApplication::closeAllWindows();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(LinkManagerWindow, EmptyTableShowsTheHelpTextUntilALinkIsAdded)
{
    ASSERT_TRUE(QVModelDB_Gorvin::Open(nullptr));
    Database database;
    ASSERT_TRUE(database.Open(databasePath()) && database.Execute("delete from link"));
    open();
    EXPECT_EQ(list->rowCount(), 0);
    EXPECT_EQ(control<QLabel>("CountInfoField")->text(), "No items");
    EXPECT_FALSE(control("LagerListHelpText")->isHidden());

    press("AddInvButton");
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->item(0, 0)->text(), "Unnamed");
    EXPECT_EQ(control<QLabel>("CountInfoField")->text(), "1 items");
    EXPECT_TRUE(control("LagerListHelpText")->isHidden());
}

TEST_F(LinkManagerWindow, ClickingARowFillsAndEnablesTheFields)
{
    open();
    const QRect row = list->visualRect(list->model()->index(1, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(list->SelectedRow(), 1);
    expectFieldsShow(1);
}

// No save step: every keystroke is in the file at once, enciphered, and in the list.
TEST_F(LinkManagerWindow, TypingWritesEachKeystrokeToTheDatabase)
{
    open();
    list->selectRow(2);
    QTest::keyClick(title, 'X');
    EXPECT_EQ(storedLinks().at(2).at(0), sample(2, "title") + "X");
    QTest::keyClick(title, 'Y');
    QTest::keyClicks(comment, "ok");
    EXPECT_EQ(
        storedLinks().at(2), QStringList({ sample(2, "title") + "XY", sample(2, "url"), "ok" }));
    EXPECT_EQ(list->item(2, 0)->text(), sample(2, "title") + "XY");
    EXPECT_EQ(storedLinks().at(3).at(0), sample(3, "title"));
}

// Tab goes as the window reads: the fields from the top, "Get...", then the list and the
// buttons under it. Tabbing from the link to the comment and typing there stores the comment
// and presses no button on the way.
TEST_F(LinkManagerWindow, TabFollowsTheLayoutFromTheFieldsToTheListAndItsButtons)
{
    open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    list->selectRow(2);
    title->setFocus();
    QStringList chain { QApplication::focusWidget()->objectName() };
    for (int step = 0; step < 8; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        chain.append(QApplication::focusWidget()->objectName());
    }
    EXPECT_EQ(chain,
        QStringList({ "LinkTitleField", "LinkURLField", "LinkCommentField", "BevelButton2",
            "QueriesListBox", "AddInvButton", "DeleteInvButton", "CloneButton",
            "LinkTitleField" }));

    url->setFocus();
    QTest::keyClick(url, Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), "my comment");
    EXPECT_EQ(comment->text(), "my comment");
    EXPECT_EQ(storedLinks().size(), 11);
    EXPECT_EQ(storedLinks().at(2).at(2), "my comment");
}

// A keystroke that cannot be stored (here because another program holds the file locked for
// writing longer than the link store waits) is told in words, and the field, with the input
// still in it, shows the stored text again: what the window shows is what the file holds.
// Once writes work again, typing goes on.
TEST_F(LinkManagerWindow, AChangeThatCannotBeStoredIsToldAndTheFieldShowsTheStoredText)
{
    open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    list->selectRow(2);
    title->setFocus();
    prompts.log.clear();
    Database otherProgram;
    ASSERT_TRUE(otherProgram.Open(databasePath()) && otherProgram.Execute("BEGIN IMMEDIATE"));
    // The message box takes the input while it is open, and the window gets it back later.
    prompts.onMsgBox = [](const QString &) {
        QWidget box;
        box.show();
        box.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&box));
    };
    QTest::keyClick(title, 'X');
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(prompts.log,
        QStringList { "MsgBox: Your change could not be stored in the link database:\n\n"
                      "database is locked\n\n"
            + databasePath() + "\n\nThe field shows the stored text again." });
    EXPECT_EQ(title->text(), sample(2, "title"));
    EXPECT_EQ(list->item(2, 0)->text(), sample(2, "title"));
    EXPECT_EQ(QApplication::focusWidget(), title);

    ASSERT_TRUE(otherProgram.Rollback());
    EXPECT_EQ(storedLinks().at(2).at(0), sample(2, "title"));
    QTest::keyClick(title, 'Y');
    EXPECT_EQ(storedLinks().at(2).at(0), sample(2, "title") + "Y");
    EXPECT_EQ(title->text(), sample(2, "title") + "Y");
}

// Another program holds the file locked even for reading (a database browser with changes
// that it has not committed): nothing that could not be read is shown, as "(NULL)" or
// otherwise, and nothing is written. The fields keep, or get back, the texts last read.
TEST_F(LinkManagerWindow, WhileTheFileCannotBeReadTheWindowShowsTheTextsLastReadAndWritesNothing)
{
    open();
    list->selectRow(2);
    const QByteArray before = [this] {
        QFile file(databasePath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    {
        Database otherProgram;
        ASSERT_TRUE(otherProgram.Open(databasePath()) && otherProgram.Execute("BEGIN EXCLUSIVE"));
        prompts.log.clear();
        QTest::keyClick(title, 'Q');
        EXPECT_EQ(title->text(), sample(2, "title"));
        list->selectRow(3);
        expectFieldsShow(3);
        press("AddInvButton");
        EXPECT_EQ(list->rowCount(), 11);
        EXPECT_EQ(control<QLabel>("CountInfoField")->text(), "11 items");
        EXPECT_EQ(prompts.log,
            QStringList({ "MsgBox: Your change could not be stored in the link database:\n\n"
                          "database is locked\n\n"
                    + databasePath() + "\n\nThe field shows the stored text again.",
                "MsgBox: No recordset found : database is locked",
                "MsgBox: The record could not be added: database is locked" }));
        for (int row = 0; row < list->rowCount(); ++row)
            EXPECT_EQ(list->item(row, 0)->text(), sample(row, "title"));
    }
    QFile file(databasePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);

    QTest::keyClick(title, 'S');
    EXPECT_EQ(storedLinks().at(3).at(0), sample(3, "title") + "S");
}

// Texts stored in Latin-1 by an older program show as their characters; an edit stores the
// edited field in UTF-8, and the fields not edited keep their bytes.
TEST_F(LinkManagerWindow, TextsOfLatin1ShowAndEditAsTheirCharacters)
{
    {
        QVModelDB_Gorvin::Open(nullptr);
        QVCrypt crypt;
        crypt.Init(LinkStoreSettings::Password());
        Database database;
        ASSERT_TRUE(database.Open(databasePath())
            && database.Execute("update link set title = ?, url = ? where rowid = 1",
                { crypt.Encode("Caf\xe9 \xdc"
                               "bersicht"),
                    crypt.Encode("http://caf\xe9.example/%3d.jpg") }));
    }
    prompts.log.clear();
    open();
    EXPECT_EQ(list->item(0, 0)->text(), QString::fromUtf8("Café Übersicht"));
    list->selectRow(0);
    EXPECT_EQ(title->text(), QString::fromUtf8("Café Übersicht"));
    EXPECT_EQ(url->text(), QString::fromUtf8("http://café.example/%3d.jpg"));
    QTest::keyClick(title, '!');

    QVCrypt crypt;
    crypt.Init(LinkStoreSettings::Password());
    Database database;
    ASSERT_TRUE(database.Open(databasePath()));
    const auto rows = database.Select("select title, url from link where rowid = 1");
    ASSERT_TRUE(rows);
    EXPECT_EQ(crypt.Decode(rows->Field(1)),
        "Caf\xc3\xa9 \xc3\x9c"
        "bersicht!");
    EXPECT_EQ(crypt.Decode(rows->Field(2)), "http://caf\xe9.example/%3d.jpg");
    EXPECT_TRUE(prompts.log.isEmpty()) << prompts.log.join('\n').toStdString();
}

// "-" right after "+" deletes the selected link, which the fields still show, not the new one.
TEST_F(LinkManagerWindow, DeleteRightAfterAddDeletesTheSelectedLink)
{
    open();
    list->selectRow(3);
    press("AddInvButton");
    EXPECT_EQ(list->rowCount(), 12);
    EXPECT_EQ(list->SelectedRow(), 3);
    expectFieldsShow(3);

    press("DeleteInvButton");
    const QList<QStringList> stored = storedLinks();
    ASSERT_EQ(stored.size(), 11);
    EXPECT_EQ(stored.at(3).at(0), sample(4, "title"));
    EXPECT_EQ(stored.last().at(0), "Unnamed");
    EXPECT_EQ(list->SelectedRow(), 3);
    expectFieldsShow(4);
}

TEST_F(LinkManagerWindow, DeletingTheLastRowLeavesNothingSelected)
{
    open();
    list->selectRow(10);
    press("DeleteInvButton");
    EXPECT_EQ(list->rowCount(), 10);
    EXPECT_EQ(storedLinks().size(), 10);
    EXPECT_EQ(control<QLabel>("CountInfoField")->text(), "10 items");
    expectNothingSelected();
}

TEST_F(LinkManagerWindow, CloneAppendsACopyAndKeepsTheSelection)
{
    open();
    list->selectRow(2);
    press("CloneButton");
    ASSERT_EQ(list->rowCount(), 12);
    EXPECT_EQ(list->item(11, 0)->text(), sample(2, "title"));
    EXPECT_EQ(storedLinks().last(), storedLinks().at(2));
    EXPECT_EQ(list->SelectedRow(), 2);
    expectFieldsShow(2);
}

// Another program deleted links that this one shows.
TEST_F(LinkManagerWindow, ActionsOnALinkThatIsGoneAreToldAndTheListShowsTheStoredLinks)
{
    open();
    const auto deleteElsewhere = [this](int rowid) {
        Database database;
        ASSERT_TRUE(database.Open(databasePath())
            && database.Execute("delete from link where rowid = ?", { QByteArray::number(rowid) }));
    };
    const auto toldGone = [this](const char *outcome) {
        return prompts.log
                   .filter(QString(outcome)
                       + ": the link database was changed by another program since it was read")
                   .size()
            == 1;
    };

    // The selected row stays, and the fields show the link that it stands for now.
    list->selectRow(3);
    deleteElsewhere(4);
    QTest::keyClick(title, 'X');
    EXPECT_TRUE(toldGone("The change was not stored")) << prompts.log.join('\n').toStdString();
    EXPECT_EQ(list->rowCount(), 10);
    EXPECT_EQ(list->SelectedRow(), 3);
    expectFieldsShow(4);
    QTest::keyClick(title, 'Y');
    EXPECT_EQ(storedLinks().at(3).at(0), sample(4, "title") + "Y");
    for (const QStringList &link : storedLinks())
        EXPECT_FALSE(link.at(0).endsWith('X')) << link.at(0).toStdString();

    // The last row goes, and with it the selection.
    list->selectRow(9);
    deleteElsewhere(11);
    QTest::keyClick(comment, 'X');
    EXPECT_EQ(list->rowCount(), 9);
    expectNothingSelected();

    list->selectRow(0);
    deleteElsewhere(1);
    press("CloneButton");
    EXPECT_TRUE(toldGone("Nothing was copied"));
    EXPECT_EQ(list->rowCount(), 8);
    expectFieldsShow(1);
    deleteElsewhere(2);
    press("DeleteInvButton");
    EXPECT_TRUE(toldGone("Nothing was deleted"));
    EXPECT_EQ(list->rowCount(), 7);
    expectFieldsShow(2);
    EXPECT_EQ(storedLinks().size(), 7);
}

// Emptying a field stores an empty text, as typing stores text.
TEST_F(LinkManagerWindow, EmptyingAFieldStoresAnEmptyText)
{
    open();
    list->selectRow(2);
    QTest::keyClicks(comment, "ab");
    QTest::keyClick(comment, Qt::Key_Backspace);
    QTest::keyClick(comment, Qt::Key_Backspace);
    url->selectAll();
    QTest::keyClick(url, Qt::Key_Delete);
    Database database;
    ASSERT_TRUE(database.Open(databasePath()));
    const auto stored = database.Select("select url, typeof(url), comment, typeof(comment) "
                                        "from link where rowid = 3");
    ASSERT_TRUE(stored && stored->RecordCount() == 1);
    for (qsizetype field = 1; field <= 4; ++field)
        EXPECT_EQ(stored->Field(field), QList<QByteArray>({ "", "text", "", "text" }).at(field - 1))
            << field;
}

TEST_F(LinkManagerWindow, RowsAlternateWhiteAndBlueFromAWhiteFirstRow)
{
    open();
    const QImage cells = list->viewport()->grab().toImage();
    for (int row = 0; row < 4; ++row) {
        const QRect cell = list->visualRect(list->model()->index(row, 0));
        EXPECT_EQ(cells.pixelColor(cell.left() + 1, cell.top() + 1),
            row % 2 ? QColor(0xE1, 0xEB, 0xFF) : QColor(Qt::white))
            << "row " << row;
        EXPECT_EQ(cell.height(), 40);
    }
}

TEST_F(LinkManagerWindow, RestoresAndSavesItsPosition)
{
    QVGlobals::Init();
    QVAppPreferences *preferences = QVGlobals::GetPreferences();
    preferences->SetProperty("winPrefixsallowManager", QStringLiteral("37,412"));
    open();
    EXPECT_EQ(window->geometry().topLeft(), QPoint(37, 412));

    window->setGeometry(QRect(QPoint(120, 84), window->size()));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return preferences->GetProperty("winPrefixsallowManager").StringValue() == "120,84";
    }));
}

TEST_F(LinkManagerWindow, GetOpensAMainWindowWithTheFieldsLink)
{
    QStringList opened;
    LinkManager::SetGorvinWindowOpener([&opened](const QString &link) { opened.append(link); });
    open();
    list->selectRow(4);
    press("BevelButton2");
    press("BevelButton2");
    list->clearSelection();
    press("BevelButton2");

    EXPECT_EQ(opened, QStringList({ sample(4, "url"), sample(4, "url"), "" }));

    LinkManager::SetGorvinWindowOpener({});
    press("BevelButton2");
    EXPECT_EQ(prompts.log.last(), "Beep");
}

TEST_F(LinkManagerWindow, BackupHandlerCopiesTheDatabase)
{
    open();
    MenuHandlers *handlers = MenuHandlers::Find(window.get());
    ASSERT_TRUE(handlers && handlers->Invoke("FileBackupDatabase"));
    EXPECT_EQ(QDir(folder.path()).entryList({ "Links-*.qvNM" }).size(), 1);
}

} // namespace
