#include <QObject>
#include <QThreadPool>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "mainwindow/pictureloader.h"
#include "platform/downloadmachinery.h"
#include "tests/download/downloadfixture.h"
#include "tests/pictures/hostilefiles.h"
#include "tests/pictures/picturefiles.h"

using namespace downloadtest;

using PictureLoading = picturefiles::PictureFolder;

// A window that closes while its picture is still decoding takes nothing more: the decode
// ends at its next piece and its result reaches nobody.
TEST_F(PictureLoading, ALoaderGoneBeforeItsDecodeEndsTakesNoResult)
{
    const QString path = write("inflating.png", picturefiles::hugePng(Qt::red, 40000));
    auto *window = new QObject;
    auto *loader = new PictureLoader(window);
    bool shown = false;
    loader->Load(path, { 434, 141 }, true, [&shown](const QImage &) { shown = true; });
    testsupport::runTask(sleepFor(100ms));
    delete window;
    DownloadMachinery::Current().Decoding().waitForDone();
    testsupport::runTask(sleepFor(50ms));
    EXPECT_FALSE(shown);
}

// A picture that the budget cannot hold is shown as a card with its format and size.
TEST_F(PictureLoading, APictureTooLargeForTheBudgetIsShownAsACard)
{
    const QString path = write("canvas.webp", hostilefiles::webpCanvas(16000));
    QObject window;
    auto *loader = new PictureLoader(&window);
    QImage shown;
    loader->Load(path, { 434, 141 }, true, [&shown](const QImage &card) { shown = card; });
    runUntil([loader] { return loader->Idle(); });
    ASSERT_FALSE(shown.isNull());
    EXPECT_EQ(shown.height(), 141);
    EXPECT_LE(shown.width(), 434);
}
