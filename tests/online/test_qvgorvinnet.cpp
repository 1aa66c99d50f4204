/*
 * Checks that switching link sharing flips the choice and shows a message each time, and that
 * adding a link, with sharing on or off, leaves no additional socket open.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "online/qvgorvinnet.h"
#include "tests/support/qtprinters.h"
#include "tests/support/recordingprompts.h"

namespace {

// The sockets this process holds open, as the kernel lists them.
int openSockets()
{
    int count = 0;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    // The links lead to names such as "socket:[123]" that are no files, and QDir lists such broken
    // links only with System. symLinkTarget() puts a path before the name, hence contains().
    for (const QFileInfo &entry : descriptors.entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
        if (entry.symLinkTarget().contains(QLatin1String("socket:")))
            ++count;
    }
    return count;
}

const QString sharingOn
    = "MsgBox: You are now sharing links.\n\n"
      "If checked, each time you gorvin a link, Harrowin post this link back to "
      "GorvinNet. Other users will see your link in their local GorvinNet "
      "Watcher.\n\nNo personal data will be posted back to GorvinNet.";
const QString sharingOff = "MsgBox: You are no longer sharing links.";

} // namespace

TEST(QVGorvinNet, SwitchingFlipsTheChoiceTellsItAndSendsNothing)
{
    RecordingPrompts prompts;
    // Counted before the object exists, so a socket kept open by its constructor would show too.
    const int socketsBefore = openSockets();
    QVGorvinNet net;
    EXPECT_FALSE(net.GetIsSharing());
    net.SwitchSharing();
    EXPECT_TRUE(net.GetIsSharing());
    net.AddLink("http://example.invalid/pic%3d.jpg");
    net.SwitchSharing();
    EXPECT_FALSE(net.GetIsSharing());
    net.AddLink("http://example.invalid/pic%3d.jpg");
    EXPECT_EQ(prompts.log, QStringList({ sharingOn, sharingOff }));
    EXPECT_EQ(openSockets(), socketsBefore);
}
