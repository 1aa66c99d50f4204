#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QWidget>

#include "foundation/qvapppreferences.h"
#include "foundation/qvglobals.h"
#include "foundation/qvwindowposition.h"
#include "foundation/xmldictionary.h"
#include "platform/dictionary.h"
#include "platform/folderitem.h"
#include "tests/support/qtprinters.h"

namespace {

const QString postfix = QStringLiteral("sallowManager");
const QString key = QStringLiteral("winPrefixsallowManager");

QString configFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

} // namespace

TEST(WindowPosition, DoesNothingBeforeThePreferencesExist)
{
    QWidget window;
    window.move(40, 50);
    QVTools::SaveWindowPositionBasedOnPostfix(&window, postfix);
    QVTools::SetWindowPositionBasedOnPostfix(&window, postfix);
    QVTools::SaveWindowPositionBasedOnPostfix(nullptr, postfix);
    EXPECT_EQ(window.pos(), QPoint(40, 50));
    EXPECT_FALSE(QFileInfo::exists(configFolder()));
}

TEST(WindowPosition, SavesLeftAndTopAsTextInTheFile)
{
    QVGlobals::Init();
    QWidget window;
    for (const QPoint &at : { QPoint(37, 412), QPoint(-800, 300) }) {
        window.move(at);
        QVTools::SaveWindowPositionBasedOnPostfix(&window, postfix);
        const QString expected = QStringLiteral("%1,%2").arg(at.x()).arg(at.y());
        EXPECT_EQ(QVGlobals::GetPreferences()->GetProperty(key), Value(expected));
        Dictionary file;
        ASSERT_TRUE(XMLDictionary::LoadXML(
            file, FolderItem(configFolder() + "/com.quorvel.Harrowin.plist")));
        EXPECT_EQ(file.Lookup(key, Value()), Value(expected));
    }
    QVTools::SaveWindowPositionBasedOnPostfix(nullptr, postfix);
}

TEST(WindowPosition, RestoresOnlyTwoNonZeroCoordinates)
{
    struct Case
    {
        Value stored; // nil: no entry
        QPoint expected;
    };
    const QPoint layout(11, 22);
    const Case cases[] = {
        { "-100,300", QPoint(-100, 300) }, // most of the title bar is on the screen
        { "37,412", QPoint(37, 412) },
        { "100,200,300", QPoint(100, 200) },
        { "12.7,30", QPoint(12, 30) },
        { "0,45", layout },
        { "45,0", layout },
        { "100", layout },
        { "left,top", layout },
        { "", layout },
        { Value(), layout },
    };
    QVGlobals::Init();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.stored.StringValue().toStdString());
        if (!c.stored.IsNil())
            QVGlobals::GetPreferences()->SetProperty(key, c.stored);
        QWidget window;
        window.setGeometry(QRect(layout, QSize(300, 200)));
        QVTools::SetWindowPositionBasedOnPostfix(&window, c.stored.IsNil() ? "other" : postfix);
        EXPECT_EQ(window.pos(), c.expected);
    }
    QVTools::SetWindowPositionBasedOnPostfix(nullptr, postfix);
}

// A position from a screen that is gone, or any value far off, would open the window where
// it cannot be seen or grabbed: it comes onto the screen, as near to the stored place as fits.
TEST(WindowPosition, MovesAPositionWithTheTitleBarOnNoScreenOntoTheScreen)
{
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    const QSize size(300, 200);
    struct Case
    {
        QPoint stored;
        QPoint expected;
    };
    const Case cases[] = {
        { { 5000, 5000 }, { screen.right() + 1 - 300, screen.bottom() + 1 - 200 } },
        { { -5000, 40 }, { screen.left(), 40 } },
        { { 40, -500 }, { 40, screen.top() } }, // the title bar above the screen
        { { 40, screen.bottom() - 5 }, { 40, screen.bottom() + 1 - 200 } }, // not enough to grab
        { { screen.right() - 10, 40 }, { screen.right() + 1 - 300, 40 } },
        { { screen.right() - 100, screen.bottom() - 30 }, // enough of it shows: left as it is
            { screen.right() - 100, screen.bottom() - 30 } },
    };
    QVGlobals::Init();
    for (const Case &c : cases) {
        const QString stored = QStringLiteral("%1,%2").arg(c.stored.x()).arg(c.stored.y());
        SCOPED_TRACE(stored.toStdString());
        QVGlobals::GetPreferences()->SetProperty(key, stored);
        QWidget window;
        window.resize(size);
        QVTools::SetWindowPositionBasedOnPostfix(&window, postfix);
        EXPECT_EQ(window.pos(), c.expected);
    }
}

// Left and top are those of the window's inside, below its title bar, both when saved and
// when restored: a window comes back exactly where it was left, however large its frame, and
// whether it is restored before it is shown or as it is first shown.
TEST(WindowPosition, AWindowWithAFrameComesBackWhereItWasLeft)
{
    QVGlobals::Init();
    const QPoint left(401, 320);
    QWidget moved;
    moved.resize(300, 200);
    moved.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&moved));
    moved.setGeometry(QRect(left, moved.size()));
    ASSERT_EQ(moved.geometry().topLeft(), left);
    ASSERT_NE(moved.frameGeometry().topLeft(), left) << "no frame around the window";
    QVTools::SaveWindowPositionBasedOnPostfix(&moved, postfix);
    EXPECT_EQ(QVGlobals::GetPreferences()->GetProperty(key).StringValue(), QString("401,320"));

    for (const bool restoredWhenShown : { false, true }) {
        SCOPED_TRACE(restoredWhenShown ? "restored when shown" : "restored before shown");
        QWidget restored;
        restored.resize(300, 200);
        if (restoredWhenShown)
            restored.show();
        QVTools::SetWindowPositionBasedOnPostfix(&restored, postfix);
        restored.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&restored));
        EXPECT_EQ(restored.geometry().topLeft(), left);
        QVTools::SaveWindowPositionBasedOnPostfix(&restored, postfix);
        EXPECT_EQ(QVGlobals::GetPreferences()->GetProperty(key).StringValue(), QString("401,320"));
    }
}
