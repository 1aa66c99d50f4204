#include <QFile>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include "tests/support/qtprinters.h"
#include "tests/support/recordingprompts.h"

// What the desktop cannot open is told with a beep and a message that names it; what it
// opens is not.
TEST(Prompts, ShowURLTellsWhenTheDesktopOpensNothing)
{
    struct Case
    {
        QUrl url;
        QString told; // the message, empty when the desktop opens it
    };
    const QString nobody = "\n\nNo program of the desktop opened it.";
    const Case cases[] = {
        { QUrl::fromLocalFile("/tmp/pictures/a b.jpg"),
            "The file could not be opened. / /tmp/pictures/a b.jpg" + nobody },
        { QUrl::fromLocalFile("/tmp/pictures/"),
            "The file could not be opened. / /tmp/pictures/" + nobody },
        { QUrl("https://www.quorvel.example/downloads/?v=2#top"),
            "The link could not be opened. / https://www.quorvel.example/downloads/" + nobody },
        { QUrl("mailto:support@quorvel.example?subject=Bug%20Email&body=Reason"),
            "The link could not be opened. / mailto:support@quorvel.example" + nobody },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.url.toString().toStdString());
        for (const bool opens : { true, false }) {
            RecordingPrompts prompts;
            prompts.desktopOpens = opens;
            EXPECT_EQ(Prompts::Current().ShowURL(c.url), opens);
            const QStringList told
                = { "ShowURL: " + c.url.toString(), "Beep", "MessageDialog: " + c.told };
            EXPECT_EQ(prompts.log, opens ? told.mid(0, 1) : told);
        }
    }
}

// A folder that cannot be shown says so, and why. The desktop is asked only for a folder that
// is there and is a folder: given one that is gone, it may show an error of its own, or nothing.
TEST(Prompts, ShowFolderTellsWhyTheFolderCouldNotBeShown)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QFile file(home.filePath("picture.png"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString gone = home.filePath("gone");
    const QString notShown = "MessageDialog: The folder could not be shown. / ";
    struct Case
    {
        QString path;
        bool desktopOpens;
        QStringList told;
    };
    const Case cases[] = {
        { home.path(), true, { "ShowURL: file://" + home.path() } },
        { home.path(), false,
            { "ShowURL: file://" + home.path(), "Beep",
                notShown + home.path()
                    + "\n\nNo program of the desktop showed it: a file manager may be missing." } },
        { gone, true,
            { "Beep",
                notShown + gone + "\n\nIt does not exist: it may have been moved or deleted." } },
        { file.fileName(), true,
            { "Beep", notShown + file.fileName() + "\n\nIt is not a folder." } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        RecordingPrompts prompts;
        prompts.desktopOpens = c.desktopOpens;
        EXPECT_EQ(Prompts::Current().ShowFolder(c.path), c.told.size() == 1);
        EXPECT_EQ(prompts.log, c.told);
    }
}
