#include <gtest/gtest.h>

#include <QDir>
#include <QStandardPaths>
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
        { "-800,300", QPoint(-800, 300) },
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
        window.move(layout);
        QVTools::SetWindowPositionBasedOnPostfix(&window, c.stored.IsNil() ? "other" : postfix);
        EXPECT_EQ(window.pos(), c.expected);
    }
    QVTools::SetWindowPositionBasedOnPostfix(nullptr, postfix);
}
