/*
 * Checks the about box as a user sees it: its layout, its release line and the scaled logo on its
 * canvas. Each test gets the window from AboutBox::Get(), shows it and deletes it afterwards, so a
 * resize in one test does not carry over to the next. Controls are found by object name, and the
 * logo is compared pixel by pixel with a reference painted in the test itself.
 */
#include <QLabel>
#include <QPainter>
#include <QPointer>

#include <gtest/gtest.h>

#include "foundation/appversion.h"
#include "foundation/qvglobals.h"
#include "mainwindow/aboutbox.h"
#include "tests/support/qtprinters.h"

namespace {

const QColor background("#E3E3E3");

class About : public ::testing::Test
{
protected:
    // The member initializer below has already fetched the window when this body runs.
    About() { window->show(); }
    ~About() override { delete window; }

    QWidget *control(const char *name)
    {
        auto *found = window->findChild<QWidget *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    // Gives null both for a missing control and for one that is not a QLabel; only the missing one
    // is reported by control().
    QLabel *label(const char *name) { return qobject_cast<QLabel *>(control(name)); }

    QPointer<AboutBox> window = AboutBox::Get();
};

} // namespace

TEST_F(About, OpensAsLaidOutAndOnlyTheTextsWiden)
{
    EXPECT_EQ(window->windowTitle(), "About Harrowin");
    EXPECT_EQ(window->size(), QSize(231, 242));
    EXPECT_EQ(window->minimumSize(), QSize(64, 64));
    EXPECT_EQ(window->maximumSize(), QSize(32000, 32000));
    EXPECT_EQ(window->palette().color(QPalette::Window), background);

    struct Text
    {
        const char *name;
        QRect rect;
        QString text;
        // Compared with the font's pixel size, so the expectation does not depend on the screen's
        // resolution.
        int pixels;
    };
    const Text texts[] = {
        { "StaticText1", { 4, 90, 223, 20 }, "Harrowin ", 18 },
        { "StaticText2", { 4, 145, 223, 20 }, "Download Automation", 12 },
        { "StaticText3", { 4, 195, 223, 34 }, {}, 12 },
        { "StaticText4", { 4, 113, 223, 20 }, {}, 12 },
    };
    for (const Text &text : texts) {
        QLabel *shown = label(text.name);
        ASSERT_NE(shown, nullptr) << text.name;
        EXPECT_EQ(shown->geometry(), text.rect) << text.name;
        // The rows written with {} hold a null string, which means that the text is not compared
        // here: StaticText3 gets a line count below and StaticText4 a test of its own.
        if (!text.text.isNull()) {
            EXPECT_EQ(shown->text(), text.text);
        }
        EXPECT_EQ(shown->font().pixelSize(), text.pixels) << text.name;
        EXPECT_TRUE(shown->alignment().testFlag(Qt::AlignHCenter)) << text.name;
        EXPECT_EQ(shown->palette().color(QPalette::WindowText), QColor(Qt::black)) << text.name;
    }
    EXPECT_EQ(label("StaticText3")->text().count('\n'), 1); // two lines
    EXPECT_EQ(control("Canvas1")->geometry(), QRect(83, 14, 64, 64));
    EXPECT_EQ(control("Separator1")->geometry(), QRect(4, 179, 222, 4));

    window->resize(331, 342);
    // The window grew by 100 each way: the texts go from 223 to 323 wide and keep their height,
    // while the canvas and the separator stay put.
    EXPECT_EQ(label("StaticText1")->geometry(), QRect(4, 90, 323, 20));
    EXPECT_EQ(label("StaticText3")->geometry(), QRect(4, 195, 323, 34));
    EXPECT_EQ(control("Canvas1")->geometry(), QRect(83, 14, 64, 64));
    EXPECT_EQ(control("Separator1")->geometry(), QRect(4, 179, 222, 4));
}

TEST_F(About, TheReleaseLineNamesTheVersionAndTheNonReleaseNumber)
{
    EXPECT_EQ(AboutBox::ReleaseText(2, 0, 3, 12), "Release 2.0.3 [12]");
    EXPECT_EQ(AboutBox::ReleaseText(2, 0, 3, 0), "Release 2.0.3 [0]");
    EXPECT_EQ(AboutBox::ReleaseText(10, 11, 12, 1234), "Release 10.11.12 [1234]");
    EXPECT_EQ(label("StaticText4")->text(),
        AboutBox::ReleaseText(AppVersion::MajorVersion, AppVersion::MinorVersion,
            AppVersion::BugVersion, AppVersion::NonReleaseVersion));
}

// The logo fills the whole canvas, smoothly scaled, over the window's background where it is
// transparent.
TEST_F(About, TheCanvasShowsTheLogoScaledToIt)
{
    QWidget *canvas = control("Canvas1");
    // Both images must have the same format, without alpha, for the comparison of pixels to be
    // meaningful.
    const QImage shown = canvas->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(64, 64));

    const QImage logo = QVGlobals::GetAppLogo();
    const auto drawn = [&](bool smooth) {
        QImage expected(64, 64, QImage::Format_RGB32);
        expected.fill(background);
        QPainter painter(&expected);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
        painter.drawImage(expected.rect(), logo, logo.rect());
        return expected;
    };
    // Scaled smoothly: a plain reduction drops whole rows and columns of the icon.
    EXPECT_EQ(shown, drawn(true));
    // Shows that the two ways of scaling differ for this logo; otherwise the match above would say
    // nothing about smoothing.
    EXPECT_NE(shown, drawn(false));
    EXPECT_EQ(shown.pixelColor(0, 0), background); // a rounded corner of the icon
    EXPECT_NE(shown.pixelColor(32, 32), background);
}
