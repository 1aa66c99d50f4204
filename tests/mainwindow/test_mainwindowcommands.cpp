/*
 * Drives the main window as a user would, through menu commands, clicks and drags, and checks the
 * preview, the thumbnail strip, the slideshow and the item states. The fixture writes real picture
 * files into the window's folder and passes them to the preview and the strip. Beeps, messages and
 * opened addresses are read back from prompts.log, which most tests clear just before the action
 * they check. Menu states are read after enableMenuItems has refreshed them, and pictures decoded
 * in the background are read after settle.
 */
#include <QMouseEvent>

#include "pictures/decodecontrol.h"
#include "pictures/picturetest.h"
#include "mainwindow/pictureloader.h"
#include "mainwindow/slideshowwindow.h"
#include "platform/folderitem.h"
#include "tests/mainwindow/gorvinwindowfixture.h"

using namespace mainwindowtest;

namespace {

// Returns the item itself and not a copy of its state, so Checked and Enabled tell what the last
// enableMenuItems call left there.
MenuItem &item(const char *name)
{
    return MenuBar1::Get()->Item(name);
}

// Chosen as a menu command is, from the event loop.
void run(GorvinWindow *window, const char *command)
{
    // Written by the lambda through a reference and read straight afterwards, so fromEventLoop
    // must not return before the command has run.
    bool served = false;
    fromEventLoop([&] { served = MenuHandlers::Find(window)->Invoke(command); });
    EXPECT_TRUE(served) << command;
}

// Prepares the menus as they are before a menu shows, with the window in front.
void enableMenuItems(GorvinWindow *window)
{
    MenuHandlers::Find(window)->EnableMenuItems(*MenuBar1::Get());
}

// A move event names no button that changed; what tells a drag from plain movement is the set of
// buttons held. The event is delivered before sendEvent returns, so callers can check the strip on
// the next line.
void drag(QWidget *control, int x, Qt::MouseButtons buttons)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(x, 40), control->mapToGlobal(QPointF(x, 40)),
        Qt::NoButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(control, &move);
}

// Pictures downloaded into the window's folder, as the manager hands them over.
class Commands : public MainWindow
{
protected:
    // The base class sets up first, since the window is opened on top of what it prepares.
    void SetUp() override
    {
        MainWindow::SetUp();
        window = open();
    }

    // Saves a plain coloured picture, examines it from disk, and hands the results to the preview
    // and then to the strip. Both get the same FolderItem, which is also returned so that a test
    // can reach the file later. It does not wait for background decoding; call settle when the
    // outcome depends on that.
    std::shared_ptr<FolderItem> arrive(const QString &name, QSize size, QColor colour)
    {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(colour);
        const QString path = folder.filePath(name);
        EXPECT_TRUE(picture.save(path, "PNG"));
        auto file = std::make_shared<FolderItem>(path);
        const PictureTest::Result test = PictureTest::Examine(
            path, window->GorvinManager()->PreviewBound(), DecodeControl::ForProgram());
        window->PreviewPicture(test.preview, test.thumbnail, file);
        window->MainThumbnailCanvas()->AddPicture(file, test.thumbnail);
        return file;
    }

    // Waits for the picture that the preview decodes in the background.
    void settle() const
    {
        const auto *loader = window->findChild<PictureLoader *>();
        runUntil([loader] { return loader->Idle(); });
    }

    GorvinWindow *window = nullptr;
};

} // namespace

TEST_F(Commands, PreviewAndSizeToFitActOnTheNextPictures)
{
    enableMenuItems(window);
    EXPECT_TRUE(item("GorvinShowPreview").Checked());
    EXPECT_TRUE(item("GorvinSizetoFit").Checked());
    EXPECT_TRUE(item("GorvinSizetoFit").Enabled());

    arrive("small.png", { 40, 20 }, Qt::red);
    // The 2 to 1 picture is enlarged until its height is 141, which makes it 282 wide.
    EXPECT_EQ(preview(window)->Picture().size(), QSize(282, 141));
    run(window, "GorvinSizetoFit");
    enableMenuItems(window);
    EXPECT_FALSE(item("GorvinSizetoFit").Checked());
    // Switching the item off leaves the picture on show as it was; the setting counts from the
    // next arrival.
    EXPECT_EQ(preview(window)->Picture().size(), QSize(282, 141));

    // At its own size a large picture is centred and cut at the canvas's edges: only that
    // middle part is decoded.
    arrive("large.png", { 600, 300 }, Qt::blue);
    settle();
    // The 600 by 300 picture is larger than the canvas both ways, so 434 by 141 of it is left.
    EXPECT_EQ(preview(window)->Picture().size(), QSize(434, 141));
    const QImage shown = preview(window)->grab().toImage();
    EXPECT_EQ(shown.pixelColor(1, 1), QColor(Qt::blue));
    // The outermost pixel is the grey frame; the picture starts one pixel further in.
    EXPECT_EQ(shown.pixelColor(0, 0), QColor(0xAA, 0xAA, 0xAA));

    run(window, "GorvinShowPreview");
    enableMenuItems(window);
    EXPECT_FALSE(item("GorvinShowPreview").Checked());
    EXPECT_FALSE(item("GorvinSizetoFit").Enabled());
    // With the preview off, the name and the picture of large.png stay in place, yet the strip
    // still takes the new file and counts three.
    arrive("later.png", { 10, 10 }, Qt::green);
    EXPECT_EQ(text(window, "CurrentFileField"), "large.png");
    EXPECT_EQ(preview(window)->Picture().size(), QSize(434, 141));
    EXPECT_EQ(text(window, "ThumbnailCountField"), "3 thumbnails");
}

TEST_F(Commands, ClickingThePreviewOpensOnlyPictures)
{
    preview(window)->setFocus();
    QTest::mouseClick(preview(window), Qt::LeftButton);
    // The log is not cleared here, so the two entries must be the ones already there before the
    // click.
    EXPECT_EQ(prompts.log.size(), 2) << "nothing on show, nothing opened";

    QImage picture(8, 8, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // Empty content stands for the picture itself, saved as PNG under the given name. The outcome
    // is how the single log entry must begin.
    const struct
    {
        const char *name;
        QByteArray content;
        const char *outcome;
    } cases[] = {
        { "picture.png", {}, "ShowURL" },
        // A picture by content, but a name that the desktop would run or show otherwise.
        { "picture.sh", {}, "Beep" },
        { "picture.desktop", {}, "Beep" },
        { "picture", {}, "Beep" },
        // A picture's name, but no picture inside.
        { "page.png", "<html><script>alert(1)</script></html>", "Beep" },
        { "script.jpg", "#!/bin/sh\nrm -rf ~\n", "Beep" },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = folder.filePath(c.name);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The format is given outright because a suffix such as .sh names no picture format.
        if (c.content.isEmpty())
            picture.save(&file, "PNG");
        else
            file.write(c.content);
        // Closing writes out what is still buffered, so the file is complete on disk before the
        // click.
        file.close();
        // The preview gets the same good picture in each case, so any difference in outcome comes
        // from the file's name and content.
        window->PreviewPicture(picture, picture, std::make_shared<FolderItem>(path));
        prompts.log.clear();
        QTest::mouseClick(preview(window), Qt::LeftButton, {}, QPoint(5, 5));
        ASSERT_EQ(prompts.log.size(), 1);
        EXPECT_TRUE(prompts.log[0].startsWith(c.outcome)) << prompts.log[0].toStdString();
    }
    window->PreviewPicture(
        picture, picture, std::make_shared<FolderItem>(folder.filePath("picture.png")));
    prompts.log.clear();
    QTest::mouseClick(preview(window), Qt::LeftButton);
    // The loop compared just the start of the entry; here the whole address is checked. The file
    // picture.png is still in the folder from the first case.
    EXPECT_EQ(prompts.log, QStringList({ "ShowURL: file://" + folder.filePath("picture.png") }));
}

TEST_F(Commands, TheStripShowsAClickedFileAgainAndScrollsByTwiceTheDrag)
{
    std::vector<std::shared_ptr<FolderItem>> files;
    // The red value is 30 times the index, so a pixel tells which file is on show: p1.png gives
    // 30.
    for (int i = 0; i < 8; ++i)
        files.push_back(arrive(QStringLiteral("p%1.png").arg(i), { 50, 50 }, QColor(i * 30, 0, 0)));
    QVThumbnailView *thumbnails = strip(window);
    // Brings the strip to a known position, on which the x values of the clicks below depend.
    thumbnails->ShiftHorizontalTo(0);

    QTest::mouseClick(thumbnails, Qt::LeftButton, {}, QPoint(100, 40));
    settle();
    EXPECT_EQ(text(window, "CurrentFileField"), "p1.png");
    // The point lies outside the original 50 by 50, so this also needs the picture to have been
    // enlarged.
    EXPECT_EQ(preview(window)->Picture().pixelColor(70, 70), QColor(30, 0, 0));
    QTest::mouseClick(thumbnails, Qt::LeftButton, {}, QPoint(84, 40)); // between two slots
    settle();
    EXPECT_EQ(text(window, "CurrentFileField"), "p1.png");

    // A file that no longer opens is not shown.
    QFile::remove(files[2]->Path());
    // This x falls on the slot of p2.png, whose file has just been removed, so p1.png stays in the
    // preview.
    QTest::mouseClick(thumbnails, Qt::LeftButton, {}, QPoint(200, 40));
    settle();
    EXPECT_EQ(text(window, "CurrentFileField"), "p1.png");

    // Moves without the button only record where the mouse is.
    drag(thumbnails, 150, Qt::NoButton);
    drag(thumbnails, 100, Qt::LeftButton);
    EXPECT_EQ(thumbnails->DeltaX(), -100);
    drag(thumbnails, 130, Qt::LeftButton);
    EXPECT_EQ(thumbnails->DeltaX(), -40);
    drag(thumbnails, 400, Qt::LeftButton);
    EXPECT_EQ(thumbnails->DeltaX(), 40);
}

TEST_F(Commands, FolderStopAndSlideshowItemsFollowTheWindow)
{
    enableMenuItems(window);
    EXPECT_TRUE(item("LocalFolderReveal").Enabled());
    // The window has a folder but no pictures yet, and a slideshow needs some.
    EXPECT_FALSE(item("GorvinSlideshow").Enabled());
    prompts.log.clear();
    run(window, "LocalFolderReveal");
    EXPECT_EQ(prompts.log, QStringList({ "ShowURL: file://" + folder.path() }));
    // When the desktop shows nothing, the message says that the folder was not shown, and why.
    prompts.desktopOpens = false;
    prompts.log.clear();
    run(window, "LocalFolderReveal");
    EXPECT_EQ(prompts.log,
        QStringList({ "ShowURL: file://" + folder.path(), "Beep",
            "MessageDialog: The folder could not be shown. / " + folder.path()
                + "\n\nNo program of the desktop showed it: a file manager may be missing." }));
    prompts.desktopOpens = true;

    // Stop on an idle window does nothing.
    run(window, "GorvinStopGorvin");
    EXPECT_EQ(button(window)->text(), "Start");

    arrive("a.png", { 20, 20 }, Qt::red);
    arrive("b.png", { 20, 20 }, Qt::blue);
    enableMenuItems(window);
    EXPECT_TRUE(item("GorvinSlideshow").Enabled());
    run(window, "GorvinSlideshow");
    // Lists the slideshow windows now visible, leaving out any that are closed but not yet
    // deleted. The pointers turn null on deletion, which is how the waits below notice that a show
    // has ended.
    auto shows = [] {
        QList<QPointer<SlideshowWindow>> found;
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *show = qobject_cast<SlideshowWindow *>(widget); show && show->isVisible())
                found.append(show);
        return found;
    };
    // Asserted because first() may not be called on an empty list.
    ASSERT_EQ(shows().size(), 1);
    QPointer<SlideshowWindow> first = shows().first();
    runUntil([&] { return first->Settled(); });
    EXPECT_EQ(first->Caption(), "a.png [1 of 2]");
    run(window, "GorvinSlideshow");
    // Starting a second show ends the first. Waiting for its deletion before counting makes sure
    // that the one window found is the new one.
    runUntil([&] { return first.isNull(); });
    ASSERT_EQ(shows().size(), 1);
    QPointer<SlideshowWindow> second = shows().first();
    // The show has the strip's own list: a picture that arrives joins it.
    arrive("c.png", { 20, 20 }, Qt::green);
    // Going back from the first picture wraps round to the last, so this lands on the newly
    // arrived c.png, third of three.
    second->PreviousPicture();
    runUntil([&] { return second->Settled(); });
    EXPECT_EQ(second->Caption(), "c.png [3 of 3]");
    fromEventLoop([&] { second->close(); });
    // Waits for the deletion so that no slideshow window is left over when the test ends.
    runUntil([&] { return second.isNull(); });
}

TEST_F(Commands, WithoutAFolderRevealBeepsAndIsDisabled)
{
    // Both sources of a folder, the answer to a prompt and the stored preference, are emptied
    // before the window is opened. The fixture's own window was opened earlier with a folder, so a
    // second one is needed.
    prompts.folderAnswer.clear();
    QVGlobals::GetPreferences()->SetProperty("localDownloadFolder", "");
    GorvinWindow *bare = open();
    enableMenuItems(bare);
    EXPECT_FALSE(item("LocalFolderReveal").Enabled());
    prompts.log.clear();
    // The command is run although its item is disabled. It still counts as served, and a single
    // beep is its whole effect.
    run(bare, "LocalFolderReveal");
    EXPECT_EQ(prompts.log, QStringList({ "Beep" }));
}
