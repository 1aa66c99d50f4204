#include <QApplication>
#include <QPointer>

#include <gtest/gtest.h>

#include "foundation/qvglobals.h"
#include "mainwindow/aboutbox.h"
#include "mainwindow/gorvinprefswindow.h"
#include "mainwindow/helpwindow.h"

namespace {

template <typename Window> qsizetype openWindows()
{
    qsizetype count = 0;
    for (QWidget *window : QApplication::topLevelWidgets())
        count += qobject_cast<Window *>(window) != nullptr;
    return count;
}

template <typename Window> class OneWindowAccessor : public ::testing::Test
{
protected:
    void SetUp() override { QVGlobals::Init(); }
};

using OneWindowKinds = ::testing::Types<GorvinPrefsWindow, HelpWindow, AboutBox>;
TYPED_TEST_SUITE(OneWindowAccessor, OneWindowKinds);

} // namespace

TYPED_TEST(OneWindowAccessor, GivesTheOpenWindowAndANewOneAfterItClosed)
{
    const QPointer<TypeParam> first = TypeParam::Get();
    ASSERT_FALSE(first.isNull());
    first->show();
    EXPECT_EQ(TypeParam::Get(), first.data());
    EXPECT_EQ(openWindows<TypeParam>(), 1);

    first->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(openWindows<TypeParam>(), 0);

    const QPointer<TypeParam> second = TypeParam::Get();
    ASSERT_FALSE(second.isNull());
    EXPECT_EQ(openWindows<TypeParam>(), 1);
    EXPECT_EQ(TypeParam::Get(), second.data());
    delete second;
}
