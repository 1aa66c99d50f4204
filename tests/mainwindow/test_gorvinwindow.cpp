/*
 * Runs the main window through whole sessions: choosing and remembering the download folder,
 * starting and stopping downloads, showing the results, and closing or quitting while work is
 * still going on. The local server can hold its answers back, which lets a test stop at a known
 * moment, look at the labels and the button, and then release the downloads. Prompts are not shown
 * but recorded in a log, whose entries and order are compared. Waiting is done with runUntil on a
 * visible condition, and closes are sent through fromEventLoop.
 */
#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTimer>

#include "download/waitforworkerswindow.h"
#include "foundation/menuitem.h"
#include "mainwindow/downloadfolderpreference.h"
#include "foundation/menuhandlers.h"
#include "platform/base64.h"
#include "platform/folderitem.h"
#include "mainwindow/pictureloader.h"
#include "tests/pictures/picturefiles.h"
#include "tests/mainwindow/gorvinwindowfixture.h"

using namespace mainwindowtest;

namespace {

// The prompts log starts each entry with the kind of prompt, so a message and the folder chooser
// that follows it can be told apart.
const QString chooseFolder = "MsgBox: Please select a folder to save files to.";
const QString actionCanceled = "MsgBox: Action canceled.\n\nPlease select a local folder first.";

QString storedFolderText()
{
    // Returns the raw stored text, which is the Base64 form of the path and not the path itself.
    return QVGlobals::GetPreferences()->GetProperty("localDownloadFolder").StringValue();
}

} // namespace

TEST_F(MainWindow, OpensAsLaidOutAndTheButtonFollowsTheField)
{
    GorvinWindow *window = open();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), " Gorvin");
    EXPECT_EQ(window->centralWidget()->size(), QSize(434, 317));
    EXPECT_EQ(window->centralWidget()->palette().color(QPalette::Window), QColor(0xE3, 0xE3, 0xE3));
    EXPECT_EQ(text(window, "CurrentFileField"), "-");
    EXPECT_EQ(text(window, "HelpPreviewCanvasText"),
        "\n\n\nImage preview\nEnter a link and click 'Start!' to retrieve new media files.");
    EXPECT_TRUE(window->findChild<QLabel *>("HelpPreviewCanvasText")->isVisible());
    EXPECT_EQ(button(window)->text(), "Start");
    EXPECT_FALSE(button(window)->isEnabled());

    // Real key events are used, so the button has to react to the field's own changes: one
    // character enables it and deleting that character disables it again.
    QTest::keyClicks(field(window), "h");
    EXPECT_TRUE(button(window)->isEnabled());
    QTest::keyClick(field(window), Qt::Key_Backspace);
    EXPECT_FALSE(button(window)->isEnabled());
    // The Link Manager's way in: a link set is a change of the field too.
    window->SetURL("http://127.0.0.1/a.png");
    EXPECT_EQ(field(window)->text(), "http://127.0.0.1/a.png");
    EXPECT_TRUE(button(window)->isEnabled());
    window->SetURL("");
    EXPECT_FALSE(button(window)->isEnabled());
    EXPECT_TRUE(window->IsIdle());

    // Anchored controls follow a larger window.
    window->resize(window->width() + 100, window->height() + 50);
    // The content is now 534 wide instead of 434: the field takes up the extra width, while the
    // button moves right with the edge.
    EXPECT_EQ(field(window)->width(), 387);
    EXPECT_EQ(button(window)->x(), 454);
    EXPECT_EQ(strip(window)->geometry(), QRect(0, 45, 534, 105));
    // The preview also takes the extra height: 141 in the smallest window, 191 here.
    EXPECT_EQ(preview(window)->geometry(), QRect(0, 151, 534, 191));
}

TEST_F(MainWindow, AsksForAFolderOnceAndStoresItForTheNextWindows)
{
    // A long path, so that its Base64 text runs over several lines.
    const QString deep
        = folder.filePath("a folder with a rather long name/and another one below it");
    // The folder must really exist, since a stored path without a folder counts as no folder at
    // all.
    ASSERT_TRUE(QDir().mkpath(deep));
    prompts.folderAnswer = deep;
    GorvinWindow *first = open();
    EXPECT_EQ(prompts.log,
        QStringList({ chooseFolder, "SelectFolder: Please select a folder to save files to." }));
    ASSERT_TRUE(first->LocalFolder());
    EXPECT_EQ(first->LocalFolder()->Path(), deep);

    const QString stored = storedFolderText();
    const QStringList lines = stored.split("\r\n");
    EXPECT_GT(lines.size(), 1);
    for (const QString &line : lines)
        EXPECT_LE(line.size(), 76);
    // Together with the limit above, a full first line shows that the text is broken at exactly 76
    // characters and not earlier.
    EXPECT_EQ(lines.first().size(), 76);
    EXPECT_EQ(DecodeBase64(stored.toLatin1()).value_or(""), deep.toUtf8());

    prompts.log.clear();
    GorvinWindow *second = open();
    EXPECT_TRUE(prompts.log.isEmpty());
    // The second window got its folder from the preferences, without a prompt.
    EXPECT_EQ(second->LocalFolder()->Path(), deep);

    // "Choose..." changes this window and the stored folder, not the other window.
    prompts.folderAnswer = folder.path();
    MenuHandlers::Find(second)->Invoke("GorvinChooselocalFolder");
    EXPECT_EQ(prompts.log,
        QStringList({ "MsgBox: Please select a local folder to save downloaded files.",
            "SelectFolder: Please select a local folder to save downloaded files." }));
    EXPECT_EQ(second->LocalFolder()->Path(), folder.path());
    // Each window keeps the folder it was opened with or given; the stored one only serves windows
    // opened later.
    EXPECT_EQ(first->LocalFolder()->Path(), deep);
    EXPECT_EQ(DownloadFolderPreference::Read()->Path(), folder.path());

    // Cancelled, it keeps the folder it had.
    prompts.folderAnswer.clear();
    MenuHandlers::Find(second)->Invoke("GorvinChooselocalFolder");
    EXPECT_EQ(second->LocalFolder()->Path(), folder.path());
}

TEST_F(MainWindow, AStoredFolderThatIsNoUsableFolderCountsAsNone)
{
    // Opening the file for writing creates it, so the path exists but is not a folder.
    QFile plain(folder.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    // A marker for the table below: text after it is encoded before it is stored, and text without
    // it is stored as it stands. "base64 of relative/folder" thus stores the Base64 form of
    // "relative/folder", which decodes well but is not absolute.
    const QString base64Of = "base64 of ";
    const struct
    {
        const char *what;
        QString stored;
    } cases[] = {
        { "a folder that was deleted", base64Of + folder.filePath("gone") },
        { "a file", base64Of + plain.fileName() },
        { "a relative path", base64Of + "relative/folder" },
        { "text that is no Base64", "#not base64#" },
        { "nothing", "" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString text = c.stored.startsWith(base64Of)
            ? QString::fromLatin1(EncodeBase64(c.stored.mid(base64Of.size()).toUtf8(), 76))
            : c.stored;
        // Written anew in each round, because the window opened in the round before has stored the
        // folder it was given.
        QVGlobals::GetPreferences()->SetProperty("localDownloadFolder", text);
        prompts.log.clear();
        GorvinWindow *window = open();
        // value(0) yields an empty string when nothing was asked, so a missing prompt fails the
        // comparison instead of stopping the program.
        EXPECT_EQ(prompts.log.value(0), chooseFolder);
        EXPECT_EQ(window->LocalFolder()->Path(), folder.path());
    }
}

TEST_F(MainWindow, StartRefusesAnEmptyFieldAndAMissingFolder)
{
    // An empty answer stands for a cancelled folder chooser.
    prompts.folderAnswer.clear();
    GorvinWindow *window = open();
    // The message and the chooser: the window asks as it opens, and stays open without a folder.
    EXPECT_EQ(prompts.log.size(), 2);
    EXPECT_EQ(window->LocalFolder(), nullptr);
    EXPECT_EQ(storedFolderText(), "");

    prompts.log.clear();
    window->StartGorvin();
    // The folder is missing as well, but the empty field is noticed first, so there is one message
    // and no folder prompt.
    EXPECT_EQ(prompts.log,
        QStringList({ "MessageDialog: Nothing found to download / Please enter a link to start "
                      "the download" }));

    prompts.log.clear();
    field(window)->setText(link("/a.png"));
    button(window)->click();
    // With a link in the field, the start asks for the folder once more and gives up after the
    // second cancel.
    EXPECT_EQ(prompts.log,
        QStringList({ chooseFolder, "SelectFolder: Please select a folder to save files to.",
            actionCanceled }));
    EXPECT_EQ(button(window)->text(), "Start");

    // The crawler's hand-over asks the same way; an empty list does nothing at all.
    prompts.log.clear();
    window->StartGorvinForURLs({});
    EXPECT_TRUE(prompts.log.isEmpty());
    window->StartGorvinForURLs({ link("/a.png") });
    EXPECT_EQ(prompts.log.last(), actionCanceled);
    EXPECT_EQ(button(window)->text(), "Start");
    // The refusals came before any download: not one request reached the server.
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(MainWindow, APatternEndsWithItsPicturesInTheStripAndThePreview)
{
    // Answers each link that has no route of its own; here those are p1 to p9, with small
    // pictures.
    server.fallback().body(pngPicture(30, 20)).header("Content-Type", "image/png");
    // The last link of the stack goes last and arrives last.
    server.route("/p0.png").body(pngPicture(800, 600)).held();
    GorvinWindow *window = open();
    QTest::keyClicks(field(window), link("/p%1d.png"));
    button(window)->click();
    EXPECT_EQ(button(window)->text(), "Stop");
    EXPECT_TRUE(button(window)->isEnabled());
    EXPECT_FALSE(window->IsIdle());
    // The manager empties the current-file field as the run starts.
    EXPECT_EQ(text(window, "CurrentFileField"), "");
    runUntil([&] { return text(window, "NrOfWaitingField").contains("URLs active"); });
    // Typing while downloads run leaves the button alone.
    field(window)->clear();
    EXPECT_TRUE(button(window)->isEnabled());

    // Nine thumbnails mean that only the held p0.png is outstanding. Released now, it is certain
    // to be the last picture, the one that the preview and the current-file field show at the end.
    runUntil([&] { return text(window, "ThumbnailCountField") == "9 thumbnails"; });
    server.release("/p0.png");
    runUntil([&] { return button(window)->text() == "Start"; });
    EXPECT_TRUE(button(window)->isEnabled());
    EXPECT_TRUE(window->IsIdle());
    EXPECT_EQ(files().size(), 10);
    EXPECT_EQ(text(window, "ThumbnailCountField"), "10 thumbnails");
    EXPECT_EQ(text(window, "NrOfWaitingField"), "");
    EXPECT_EQ(text(window, "CurrentFileField"), "p0.png");
    EXPECT_FALSE(window->findChild<QLabel *>("HelpPreviewCanvasText")->isVisible());

    // 800 by 600 fits the canvas at 188 by 141, centred at x = 123 and framed in grey.
    EXPECT_EQ(preview(window)->Picture().size(), QSize(188, 141));
    const QImage shown = preview(window)->grab().toImage();
    const QColor frame(0xAA, 0xAA, 0xAA);
    // Row 70 is the middle of the 141 rows. The picture covers columns 123 to 123 + 188 - 1 = 310,
    // whose first and last are frame; column 60 lies in the empty area beside it, and column 0
    // belongs to the canvas's own frame.
    EXPECT_EQ(shown.pixelColor(123, 70), frame);
    EXPECT_EQ(shown.pixelColor(124, 70), QColor(Qt::darkCyan));
    EXPECT_EQ(shown.pixelColor(310, 70), frame);
    EXPECT_EQ(shown.pixelColor(60, 70), QColor(0xFA, 0xFA, 0xFA));
    EXPECT_EQ(shown.pixelColor(0, 70), frame);
    EXPECT_EQ(prompts.log,
        QStringList({ chooseFolder, "SelectFolder: Please select a folder to save files to." }));
}

// Stop empties the waiting links: the status line says so at once, not only when a running
// download ends.
TEST_F(MainWindow, TheStatusLineTellsTheStopAtOnce)
{
    // Held answers keep both workers busy, so the counts in the status line cannot change while
    // they are read.
    server.fallback().body(pngPicture()).held();
    QPointer<GorvinWindow> window = open();
    field(window)->setText(link("/%2d.png"));
    button(window)->click();
    // Two requests are as many as two workers can have open; the other links of the pattern are
    // still waiting.
    runUntil([&] { return server.requests().size() == 2; });
    EXPECT_TRUE(text(window, "NrOfWaitingField").endsWith(" URLs waiting."))
        << text(window, "NrOfWaitingField").toStdString();

    button(window)->click();
    // The waiting part is gone although neither download has ended: the stop itself updated the
    // line.
    EXPECT_EQ(text(window, "NrOfWaitingField"), "About to cancel: 2 URLs active; ");
    server.release();
    runUntil([&] { return button(window)->text() == "Start"; });
    EXPECT_EQ(text(window, "NrOfWaitingField"), "");
    // Still two after the workers became free, so the stop really dropped the waiting links.
    EXPECT_EQ(server.requests().size(), 2);
}

// Up to the largest pool and a million waiting links, the status reads whole in a window of
// the smallest size, clear of the longest thumbnail count, and ends where its one line ends.
// What one line cannot hold goes on two, broken after the active count.
TEST_F(MainWindow, TheStatusLineShowsEveryCountWhole)
{
    GorvinWindow *window = open();
    ASSERT_EQ(window->centralWidget()->size(), QSize(434, 317));
    const QLabel *status = window->findChild<QLabel *>("NrOfWaitingField");
    const QLabel *count = window->findChild<QLabel *>("ThumbnailCountField");
    // The two labels share a row, so the widest count, measured in its own font, must end before
    // the status begins.
    EXPECT_LT(
        count->x() + count->fontMetrics().horizontalAdvance("1000000 thumbnails"), status->x());
    EXPECT_EQ(status->geometry().bottom(), 313);
    const QString most = QString::number(QVGorvinManager::MostWorkers);
    // Each pair holds the text given and the text shown. Only the third is too wide for one line,
    // and there the space after "active;" becomes the line break; the last has no waiting part and
    // stays as it is, trailing space included.
    const std::pair<QString, QString> texts[] = {
        { "20 URLs active; 998816 URLs waiting.", "20 URLs active; 998816 URLs waiting." },
        { most + " URLs active; 1000000 URLs waiting.",
            most + " URLs active; 1000000 URLs waiting." },
        { "About to cancel: " + most + " URLs active; 1000000 URLs waiting.",
            "About to cancel: " + most + " URLs active;\n1000000 URLs waiting." },
        { "About to cancel: " + most + " URLs active; ",
            "About to cancel: " + most + " URLs active; " },
    };
    for (const auto &[given, shown] : texts) {
        window->SetStatusText(given);
        EXPECT_EQ(status->text(), shown);
        const QRect room = status->contentsRect();
        // Measures with the label's own alignment and with wrapping, so the rectangle is the room
        // that the text needs when it is drawn.
        const int flags = int(status->alignment()) | Qt::TextWordWrap;
        EXPECT_TRUE(room.contains(status->fontMetrics().boundingRect(room, flags, shown)))
            << shown.toStdString();
    }
}

TEST_F(MainWindow, ClosingBeepsWhileRunningAndWaitsUnderTheSheetAfterStop)
{
    server.fallback().body(pngPicture()).held();
    QPointer<GorvinWindow> window = open();
    // Links are taken from the end of the list: the two workers get c.png and b.png, and a.png
    // waits.
    window->StartGorvinForURLs({ link("/a.png"), link("/b.png"), link("/c.png") });
    fromEventLoop([&] { window->close(); });
    EXPECT_TRUE(window && window->isVisible());
    EXPECT_EQ(prompts.log.last(), "Beep");

    button(window)->click();
    // Stopping does not break off running downloads. Until they end, the button can be neither a
    // start nor a stop, and the window is not idle.
    EXPECT_EQ(button(window)->text(), "Wait...");
    EXPECT_FALSE(button(window)->isEnabled());
    EXPECT_FALSE(window->IsIdle());
    fromEventLoop([&] { window->close(); });
    ASSERT_TRUE(window);
    // The sheet is a child of the window and exists from the first close after the stop; the
    // window itself stays until its workers are done.
    QPointer<WaitForWorkersWindow> sheet = window->findChild<WaitForWorkersWindow *>();
    ASSERT_TRUE(sheet);
    EXPECT_TRUE(sheet->isVisible());
    fromEventLoop([&] { window->close(); }); // a second close while waiting changes nothing

    server.release();
    runUntil([&] { return window.isNull(); });
    // Both running downloads were still saved, while a.png, waiting at the time of the stop, was
    // never fetched.
    EXPECT_EQ(files(), QStringList({ "b.png", "c.png" }));
    // The one beep is from the close before the stop; the two closes after it were accepted as
    // waiting.
    EXPECT_EQ(prompts.log.count("Beep"), 1);
}

TEST_F(MainWindow, ForceQuitClosesTheWindowAndItsManagerNeverReachesItAgain)
{
    server.fallback().body(pngPicture()).held();
    QPointer<GorvinWindow> window = open();
    // Fetched while the window lives, because the manager is still examined after the window is
    // gone.
    QPointer<QVGorvinManager> manager = window->GorvinManager();
    window->StartGorvinForURLs({ link("/a.png"), link("/b.png"), link("/c.png") });
    // Both workers must have sent their requests before the stop; otherwise the two active workers
    // expected below would not be certain.
    runUntil([&] { return server.requests().size() == 2; });
    window->StopGorvin();
    fromEventLoop([&] { window->close(); });
    QPointer<WaitForWorkersWindow> sheet = window->findChild<WaitForWorkersWindow *>();
    ASSERT_TRUE(sheet);
    bool checked = false;
    // Heard right after the window has taken the sheet's end: it is closed, not yet gone,
    // and from here on it drops what the manager tells it.
    QObject::connect(sheet, &QDialog::finished, [&] {
        // A failed ASSERT leaves only this lambda, not the test; checked then stays false and the
        // test fails after the click.
        ASSERT_TRUE(window);
        EXPECT_FALSE(window->isVisible());
        const QString status = text(window, "NrOfWaitingField");
        const QString currentFile = text(window, "CurrentFileField");
        window->SetStatusText("1 URLs active; ");
        window->SetCurrentFile("late.png");
        // Taken seriously, this call would put the button back to "Start", so the unchanged
        // "Wait..." below shows that it was dropped.
        window->NotifyLastGorvinFinished();
        EXPECT_EQ(text(window, "NrOfWaitingField"), status);
        EXPECT_EQ(text(window, "CurrentFileField"), currentFile);
        EXPECT_EQ(button(window)->text(), "Wait...");
        EXPECT_EQ(window->MainThumbnailCanvas(), nullptr);
        checked = true;
    });
    fromEventLoop([&] { sheet->findChild<QPushButton *>("PushButton1")->click(); });
    EXPECT_TRUE(checked);
    runUntil([&] { return window.isNull(); });
    // The manager outlives its window for as long as its two workers are held, and goes once they
    // have ended.
    EXPECT_TRUE(manager);
    EXPECT_EQ(manager->GetNrOfActiveWorkers(), 2);
    server.release();
    runUntil([&] { return manager.isNull(); });
    EXPECT_EQ(files(), QStringList({ "b.png", "c.png" }));
}

TEST_F(MainWindow, AnIdleWindowClosesAtOnce)
{
    QPointer<GorvinWindow> window = open();
    // The shortcut is used instead of close(), so this also covers the way from the key to the
    // closing of the window.
    fromEventLoop([&] { QTest::keyClick(window, Qt::Key_W, Qt::ControlModifier); });
    runUntil([&] { return window.isNull(); });
    EXPECT_EQ(prompts.log.count("Beep"), 0);
}

// Pictures of any size are kept and shown again from their thumbnails: fitted to the
// preview, or the middle of them at their own size.
TEST_F(MainWindow, LargePicturesAreKeptAndTheirThumbnailsShowThemAgain)
{
    server.route("/camera.jpg").body(picturefiles::cameraJpeg(QColor(0x40, 0x40, 0x40)));
    server.route("/huge.png").body(picturefiles::hugePng(Qt::darkCyan));
    GorvinWindow *window = open();
    window->StartGorvinForURLs({ link("/huge.png"), link("/camera.jpg") });
    runUntil([&] { return button(window)->text() == "Start"; });
    EXPECT_EQ(files(), QStringList({ "camera.jpg", "huge.png" }));
    ASSERT_EQ(text(window, "ThumbnailCountField"), "2 thumbnails");

    const auto *loader = window->findChild<PictureLoader *>();
    // Thumbnail positions are relative to the strip's content, so the scroll offset is added to
    // get a point on the widget. The picture is then loaded in the background, and the labels and
    // the preview are checked only after the loader is idle.
    auto click = [&](int index) {
        const int x = QVThumbnailView::GetThumbnailX(index) + strip(window)->DeltaX();
        QTest::mouseClick(strip(window), Qt::LeftButton, {}, QPoint(x, 40));
        runUntil([loader] { return loader->Idle(); });
    };
    // The names are read from the strip because two workers fetch at the same time, and which
    // picture arrives first is not fixed.
    const QString first = strip(window)->PictureFIs()->at(0)->Name();
    const QString second = strip(window)->PictureFIs()->at(1)->Name();
    for (const bool fit : { true, false }) {
        SCOPED_TRACE(fit ? "Size to Fit" : "own size");
        // The other thumbnail is clicked first, so that the click on the first one has to change
        // the picture in both rounds.
        click(1);
        EXPECT_EQ(text(window, "CurrentFileField"), second);
        click(0);
        EXPECT_EQ(text(window, "CurrentFileField"), first);
        const QImage shown = preview(window)->Picture();
        EXPECT_EQ(shown.height(), 141);
        if (!fit) {
            // At its own size the picture is larger than the canvas, so what is kept is a middle
            // part of exactly the canvas's 434 by 141.
            EXPECT_EQ(shown.size(), QSize(434, 141));
        }
        // The menu item is a toggle: the first round ends by switching fitting off, the second by
        // switching it on again.
        MenuHandlers::Find(window)->Invoke("GorvinSizetoFit");
    }
}

// Quit asks every window before any closes. Qt would close them in no fixed order and stop
// at the running one: with several idle ones, it would rarely come first.
TEST_F(MainWindow, QuitIsRefusedWholeWhileAWindowIsNotIdle)
{
    server.fallback().body(pngPicture()).held();
    for (int i = 0; i < 9; ++i)
        open();
    GorvinWindow *running = open();
    running->StartGorvinForURLs({ link("/a.png") });
    // Opening ten windows may have left folder prompts in the log; cleared, it shows what quitting
    // alone adds.
    prompts.log.clear();
    QTimer watchdog;
    // Should quitting get stuck, this ends the event loop with 7, and the comparison with 0 fails
    // instead of the test hanging.
    watchdog.callOnTimeout([] { QCoreApplication::exit(7); });
    watchdog.start(testsupport::hangGuardMs);
    // The timer fires once exec() below is running, so Quit is triggered from within a live event
    // loop, as it is from the menu.
    QTimer::singleShot(0, [] {
        MenuBar1::Get()->Item("FileQuit").Action()->trigger();
        QCoreApplication::exit(0);
    });
    EXPECT_EQ(QApplication::exec(), 0);
    for (const QPointer<GorvinWindow> &window : windows)
        EXPECT_TRUE(window && window->isVisible());
    // One beep for the whole request: the nine idle windows neither beep nor close.
    EXPECT_EQ(prompts.log, QStringList({ "Beep" }));
    // The held download has to end before TearDown can see the window and its manager go.
    server.release();
}
