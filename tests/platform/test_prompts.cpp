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
