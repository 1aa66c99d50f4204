#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include "tests/support/qtprinters.h"
#include "tests/support/recordingprompts.h"
#include "views/qvactiontarget.h"
#include "views/qvbevelbutton.h"
#include "views/qvcheckbox.h"
#include "views/qveditfield.h"
#include "views/qvpopupmenu.h"
#include "views/qvstatictext.h"

namespace {

class RecordingMaster final : public QVMasterView
{
public:
    void NotifySlaveChanged(QVSlaveView *control) override { reports.append(control); }

    QList<QVSlaveView *> reports;
};

class RecordingTarget final : public QVActionTarget
{
public:
    void PerformAction(QObject *sender, const QString &message) override
    {
        senders.append(sender);
        messages.append(message);
    }

    QList<QObject *> senders;
    QStringList messages;
};

// What a user does to change each kind of control.
void change(QVEditField &field)
{
    QTest::keyClicks(&field, "x");
}
void change(QVStaticText &text)
{
    text.SetValue(text.text() + QLatin1Char('x'));
}
void change(QVCheckBox &box)
{
    box.click();
}
void change(QVPopupMenu &menu)
{
    if (menu.count() == 0)
        menu.addItems({ "one", "two" });
    menu.setCurrentIndex(menu.currentIndex() == 0 ? 1 : 0);
}

template <typename Control> class SlaveControl : public ::testing::Test
{
};

using SlaveKinds = ::testing::Types<QVEditField, QVStaticText, QVCheckBox, QVPopupMenu>;
TYPED_TEST_SUITE(SlaveControl, SlaveKinds);

// A control takes input exactly while it reports it, and reports only to a master.
TYPED_TEST(SlaveControl, ReportsChangesOnlyWhileBoundAndNotifying)
{
    RecordingMaster master;
    TypeParam control;
    EXPECT_EQ(control.GetDataKey(), "");
    change(control);
    control.AttachMasterView(&master, "link.title");
    EXPECT_EQ(control.GetDataKey(), "link.title");
    change(control);
    EXPECT_TRUE(master.reports.isEmpty()) << "notifications start off";

    control.setEnabled(false);
    control.EnableNotifications();
    EXPECT_TRUE(control.isEnabled());
    change(control);
    ASSERT_EQ(master.reports.size(), 1);
    EXPECT_EQ(master.reports.first(), static_cast<QVSlaveView *>(&control));

    control.DisableNotifications();
    EXPECT_FALSE(control.isEnabled());
    change(control);
    EXPECT_EQ(master.reports.size(), 1);
}

TEST(BoundControls, EditFieldReportsEveryKeystrokeAndKeepsOrdinaryKeys)
{
    RecordingMaster master;
    QVEditField field;
    field.AttachMasterView(&master, "link.url");
    field.EnableNotifications();
    QTest::keyClicks(&field, "abc");
    EXPECT_EQ(field.text(), "abc");
    EXPECT_EQ(master.reports.size(), 3);
}

TEST(BoundControls, StaticTextRaisesDataChangedAlsoWhileSilent)
{
    RecordingMaster master;
    QVStaticText text;
    text.AttachMasterView(&master, "link.comment");
    QSignalSpy dataChanged(&text, &QVStaticText::DataChanged);
    text.SetValue("quiet");
    EXPECT_EQ(text.text(), "quiet");
    EXPECT_EQ(dataChanged.count(), 1);
    EXPECT_TRUE(master.reports.isEmpty());
}

TEST(BoundControls, PopupMenuRaisesValueChangedAlsoWhileSilent)
{
    QVPopupMenu menu;
    QSignalSpy valueChanged(&menu, &QVPopupMenu::ValueChanged);
    menu.addItems({ "one", "two" });
    menu.setCurrentIndex(1);
    menu.setCurrentIndex(-1);
    EXPECT_EQ(valueChanged.count(), 3);
}

// A click opens the text only when it is clickable, and then only a web link; anything
// else that was clicked is refused with a beep. An unhandled click goes on to the parent.
TEST(BoundControls, ClickableStaticTextOpensOnlyWebLinks)
{
    struct Case
    {
        const char *text;
        bool clickable;
        bool handled;
        QStringList prompts;
    };
    const Case cases[] = {
        { "", true, false, {} },
        { "http://www.example.com/a.jpg", false, false, {} },
        { "http://www.example.com/a.jpg", true, true, { "ShowURL: http://www.example.com/a.jpg" } },
        { "https://example.org/x", true, true, { "ShowURL: https://example.org/x" } },
        { "file:///etc/passwd", true, true, { "Beep" } },
        { "javascript:alert(1)", true, true, { "Beep" } },
        { "http://", true, true, { "Beep" } },
        { "no link at all", true, true, { "Beep" } },
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        RecordingPrompts prompts;
        QVStaticText text;
        text.setText(c.text);
        text.isClickableURL = c.clickable;
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton,
            Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&text, &press);
        EXPECT_EQ(press.isAccepted(), c.handled);
        EXPECT_EQ(prompts.log, c.prompts);
    }
}

TEST(BoundControls, BevelButtonSendsItsMessageToItsTarget)
{
    RecordingTarget target;
    QVBevelButton button;
    button.click();
    button.AttachTargetAndMessage(&target, "QVL.AddRecord");
    button.click();
    button.click();
    EXPECT_EQ(target.messages, QStringList({ "QVL.AddRecord", "QVL.AddRecord" }));
    EXPECT_EQ(target.senders, QList<QObject *>({ &button, &button }));
}

} // namespace
