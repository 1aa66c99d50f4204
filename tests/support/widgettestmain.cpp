// Entry of every test program of the windows: a QApplication on the offscreen platform, and
// the user's folders in a temporary folder.
#include <QApplication>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "pictures/picturejudge.h"
#include "platform/downloadmachinery.h"
#include "tests/support/testhome.h"

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestHome home;
    if (!home.IsValid())
        return 2;
    QApplication app(argc, argv);
    DownloadMachinery machinery;
    PictureJudge pictures(machinery);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
