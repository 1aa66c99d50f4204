#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "mainwindow/slideshowwindow.h"
#include "platform/folderitem.h"
#include "tests/download/downloadfixture.h"

using namespace downloadtest;

namespace {

const QColor colours[] = { Qt::red, Qt::green, Qt::blue, Qt::yellow };

// A 4:3 picture of one colour fitted to the canvas reaches two of its opposite edges.
void expectTouchesTwoOppositeEdges(const QImage &shown, const QColor &colour)
{
    const bool byWidth = shown.width() * 3 <= shown.height() * 4;
    const QPoint first = byWidth ? QPoint(0, shown.height() / 2) : QPoint(shown.width() / 2, 0);
    const QPoint last = byWidth ? QPoint(shown.width() - 1, shown.height() / 2)
                                : QPoint(shown.width() / 2, shown.height() - 1);
    EXPECT_EQ(shown.pixelColor(first), colour);
    EXPECT_EQ(shown.pixelColor(last), colour);
}

// A slide show over pictures p1.png, p2.png ... in a temporary folder, each of its own
// colour, the list shared as the strip shares it.
class Slideshow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        show->show();
    }

    void TearDown() override
    {
        if (show)
            fromEventLoop([this] { show->close(); });
        runUntil([this] { return show.isNull(); });
    }

    void addPictures(int count, QSize size = { 40, 30 })
    {
        for (int i = 0; i < count; ++i) {
            const QString path = folder.filePath(QStringLiteral("p%1.png").arg(files->size() + 1));
            QImage picture(size, QImage::Format_RGB32);
            picture.fill(colours[files->size() % 4]);
            ASSERT_TRUE(picture.save(path));
            files->push_back(std::make_shared<FolderItem>(path));
        }
        show->SetPictureFIs(files);
    }

    // A step, and the wait for its picture, which is decoded in the background.
    void next()
    {
        show->NextPicture();
        settle();
    }
    void previous()
    {
        show->PreviousPicture();
        settle();
    }
    void settle() const
    {
        runUntil([this] { return show->Settled(); });
    }

    QImage canvas() const { return control<QLabel>("MainCanvas")->pixmap().toImage(); }
    QColor centre() const
    {
        const QImage shown = canvas();
        return shown.pixelColor(shown.width() / 2, shown.height() / 2);
    }

    template <typename Control> Control *control(const char *name) const
    {
        return show->findChild<Control *>(QLatin1String(name));
    }

    QTemporaryDir folder;
    std::shared_ptr<PictureFileList> files = std::make_shared<PictureFileList>();
    QPointer<SlideshowWindow> show = new SlideshowWindow;
};

} // namespace

TEST_F(Slideshow, OpensWithItsLayoutAndTheSliderSetsThePeriod)
{
    EXPECT_EQ(show->windowTitle(), "Untitled");
    EXPECT_TRUE(show->windowState().testFlag(Qt::WindowMaximized));
    EXPECT_EQ(show->CurrentIndex(), -1);
    EXPECT_TRUE(control<QCheckBox>("RunCheckBox")->isChecked());
    EXPECT_TRUE(control<QCheckBox>("FitSizeBox")->isChecked());
    auto *timer = control<QTimer>("Timer1");
    auto *label = control<QLabel>("DelayStaticText");
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(timer->interval(), 3000);
    EXPECT_EQ(label->text(), "3sec. delay");
    for (const auto &[value, period] : { std::pair { 20, 20000 }, std::pair { 1, 1000 } }) {
        control<QSlider>("Slider1")->setValue(value);
        EXPECT_EQ(timer->interval(), period);
        EXPECT_EQ(label->text(), QString::number(value) + "sec. delay");
    }
}

TEST_F(Slideshow, StepsRoundTheListBothWays)
{
    addPictures(3);
    const struct
    {
        char step;
        int index;
    } steps[] = { { '+', 0 }, { '+', 1 }, { '+', 2 }, { '+', 0 }, { '-', 2 }, { '-', 1 },
        { '-', 0 }, { '-', 2 } };
    for (const auto &s : steps) {
        s.step == '+' ? next() : previous();
        EXPECT_EQ(show->CurrentIndex(), s.index);
        EXPECT_EQ(centre(), colours[s.index]) << s.index;
    }
    EXPECT_EQ(show->Caption(), "p3.png [3 of 3]");

    // Files that arrive during the show join it at once.
    addPictures(1);
    next();
    EXPECT_EQ(show->Caption(), "p4.png [4 of 4]");
}

TEST_F(Slideshow, DoesNothingOnAnEmptyListAndClampsAfterTheListShrank)
{
    show->SetPictureFIs(files);
    next();
    previous();
    EXPECT_EQ(show->CurrentIndex(), -1);
    EXPECT_TRUE(canvas().isNull());

    addPictures(3);
    previous();
    EXPECT_EQ(show->CurrentIndex(), 2);
    files->resize(2);
    previous();
    EXPECT_EQ(show->CurrentIndex(), 1);
    files->resize(1);
    next();
    EXPECT_EQ(show->CurrentIndex(), 0);
    previous();
    EXPECT_EQ(show->CurrentIndex(), 0);
    EXPECT_EQ(show->Caption(), "p1.png [1 of 1]");
}

TEST_F(Slideshow, KeysStepAndCloseWhileRunShowIsTicked)
{
    // The longest period, which the test never lasts: only the keys step.
    control<QSlider>("Slider1")->setValue(20);
    addPictures(3);
    auto *timer = control<QTimer>("Timer1");
    QTest::keyClick(show, Qt::Key_Space);
    EXPECT_EQ(show->CurrentIndex(), 0);
    QTest::keyClick(show, Qt::Key_Plus, Qt::NoModifier);
    EXPECT_EQ(show->CurrentIndex(), 1);
    QTest::keyClick(show, Qt::Key_Minus);
    EXPECT_EQ(show->CurrentIndex(), 0);
    // Every step starts a full period anew. The timer may be off by 5% of it (a second), so
    // the wait is longer than twice that.
    QTest::qWait(3000);
    const int left = timer->remainingTime();
    QTest::keyClick(show, Qt::Key_Space);
    EXPECT_GT(timer->remainingTime(), left);

    settle();
    control<QCheckBox>("RunCheckBox")->setChecked(false);
    const QImage before = canvas();
    for (const Qt::Key key : { Qt::Key_Space, Qt::Key_Plus, Qt::Key_Minus })
        QTest::keyClick(show, key);
    QMetaObject::invokeMethod(timer, "timeout");
    EXPECT_EQ(show->CurrentIndex(), 1);
    EXPECT_EQ(canvas(), before);

    fromEventLoop([this] { QTest::keyClick(show, Qt::Key_Escape); });
    runUntil([this] { return show.isNull(); });
}

TEST_F(Slideshow, PassesOverAFileThatNoLongerOpens)
{
    addPictures(3);
    ASSERT_TRUE(QFile::remove(folder.filePath("p2.png")));
    next();
    next();
    EXPECT_EQ(show->CurrentIndex(), 1);
    EXPECT_EQ(show->Caption(), "p1.png [1 of 3]");
    EXPECT_EQ(centre(), colours[0]);
    next();
    EXPECT_EQ(centre(), colours[2]);
}

TEST_F(Slideshow, FitSizeEnlargesAndItsAbsenceCentresAtFullSize)
{
    addPictures(1, { 40, 30 });
    next();
    QImage shown = canvas();
    const QColor ground(0xF5, 0xF5, 0xF5);
    // Enlarged until it touches the canvas: its colour reaches two opposite edges.
    expectTouchesTwoOppositeEdges(shown, colours[0]);

    control<QCheckBox>("FitSizeBox")->setChecked(false);
    next();
    shown = canvas();
    const QPoint middle(shown.width() / 2, shown.height() / 2);
    EXPECT_EQ(shown.pixelColor(middle), colours[0]);
    EXPECT_EQ(shown.pixelColor(middle + QPoint(19, 14)), colours[0]);
    EXPECT_EQ(shown.pixelColor(middle + QPoint(21, 0)), ground);
    EXPECT_EQ(shown.pixelColor(middle - QPoint(0, 16)), ground);
}

// The main window shows the slide show and steps to the first picture at once, before the
// window is maximised: that first slide still fills the maximised window, and stays the first.
TEST_F(Slideshow, TheFirstSlideFillsTheMaximisedWindow)
{
    addPictures(2, { 400, 300 });
    QPointer<SlideshowWindow> opened = new SlideshowWindow;
    opened->show();
    opened->SetPictureFIs(files);
    opened->NextPicture();
    const QLabel *area = opened->findChild<QLabel *>("MainCanvas");
    const QSize design(470, 352);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return area->size() != design && area->pixmap().size() == area->size(); },
        testsupport::hangGuardMs))
        << "canvas " << area->width() << "x" << area->height() << ", slide "
        << area->pixmap().width() << "x" << area->pixmap().height();
    EXPECT_GT(area->width(), design.width());
    EXPECT_GT(area->height(), design.height());
    // Fitted to the new canvas: the 4:3 picture reaches two opposite edges of it.
    const QImage shown = area->pixmap().toImage();
    expectTouchesTwoOppositeEdges(shown, colours[0]);
    EXPECT_EQ(opened->CurrentIndex(), 0);
    EXPECT_EQ(opened->Caption(), "p1.png [1 of 2]");
    fromEventLoop([&] { opened->close(); });
    runUntil([&] { return opened.isNull(); });
}
