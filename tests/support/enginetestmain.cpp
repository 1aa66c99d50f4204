// Entry of every test program of the engine: a QCoreApplication, so that a program whose
// libraries use a widget fails to link, and the user's folders in a temporary folder.
#include <QCoreApplication>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "pictures/picturejudge.h"
#include "platform/downloadmachinery.h"
#include "tests/support/testhome.h"

int main(int argc, char **argv)
{
    TestHome home;
    if (!home.IsValid())
        return 2;
    QCoreApplication app(argc, argv);
    DownloadMachinery machinery;
    PictureJudge pictures(machinery);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
