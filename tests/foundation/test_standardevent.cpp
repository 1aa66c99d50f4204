#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QTest>

#include "foundation/qvstandardevent.h"
#include "tests/foundation/menutesting.h"
#include "tests/support/qtprinters.h"

namespace {

// An edit field and a window that offer their keys to the standard commands first, as the
// program's windows do.
class KeyField final : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (!QVStandardEvent::HandleStandardEvent(this, *event))
            QLineEdit::keyPressEvent(event);
    }
};

class KeyWindow final : public QMainWindow
{
public:
    KeyWindow()
    {
        field = new KeyField("Hello World", this);
        setCentralWidget(field);
    }
    KeyField *field;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (!QVStandardEvent::HandleStandardEvent(this, *event))
            QMainWindow::keyPressEvent(event);
    }
};

bool handle(QObject *target, int key, Qt::KeyboardModifiers modifiers)
{
    const QKeyEvent event(QEvent::KeyPress, key, modifiers);
    return QVStandardEvent::HandleStandardEvent(target, event);
}

constexpr auto ctrl = Qt::ControlModifier;
constexpr auto shiftCtrl = Qt::ShiftModifier | Qt::ControlModifier;

} // namespace

TEST(QVStandardEvent, KeysOnTheFocusedFieldOfTheFrontWindow)
{
    struct Case
    {
        const char *name;
        int selStart, selLength;
        int key;
        Qt::KeyboardModifiers modifiers;
        const char *clipboardBefore;
        const char *text;
        const char *selected;
        int cursor;
        const char *clipboardAfter;
    };
    // The field holds "Hello World" (11 characters).
    const Case cases[] = {
        { "Ctrl+Left: caret to the start", 5, 3, Qt::Key_Left, ctrl, "", "Hello World", "", 0, "" },
        { "Ctrl+Up: caret to the start", 5, 0, Qt::Key_Up, ctrl, "", "Hello World", "", 0, "" },
        { "Ctrl+Right: caret to the end", 2, 3, Qt::Key_Right, ctrl, "", "Hello World", "", 11,
            "" },
        { "Ctrl+Down: caret to the end", 2, 0, Qt::Key_Down, ctrl, "", "Hello World", "", 11, "" },
        { "Shift+Ctrl+Up: start to the old caret", 5, 2, Qt::Key_Up, shiftCtrl, "", "Hello World",
            "Hello", 5, "" },
        { "Shift+Ctrl+Left", 3, 0, Qt::Key_Left, shiftCtrl, "", "Hello World", "Hel", 3, "" },
        { "Shift+Ctrl+Down: caret to the end", 5, 0, Qt::Key_Down, shiftCtrl, "", "Hello World",
            " World", 11, "" },
        { "Shift+Ctrl+Right keeps the start", 6, 2, Qt::Key_Right, shiftCtrl, "", "Hello World",
            "World", 11, "" },
        { "Ctrl+A", 3, 0, Qt::Key_A, ctrl, "", "Hello World", "Hello World", 11, "" },
        { "Ctrl+C", 6, 5, Qt::Key_C, ctrl, "old", "Hello World", "World", 11, "World" },
        { "Ctrl+C without a selection", 4, 0, Qt::Key_C, ctrl, "old", "Hello World", "", 4, "" },
        { "Ctrl+X", 5, 6, Qt::Key_X, ctrl, "old", "Hello", "", 5, " World" },
        { "Ctrl+V replaces the selection", 6, 5, Qt::Key_V, ctrl, "There", "Hello There", "", 11,
            "There" },
        { "Ctrl+V with an empty clipboard", 6, 5, Qt::Key_V, ctrl, "", "Hello World", "World", 11,
            "" },
        { "Escape takes its normal course", 2, 0, Qt::Key_Escape, Qt::NoModifier, "", "Hello World",
            "", 2, "" },
    };
    KeyWindow window;
    bringToFront(window);
    window.field->setFocus();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        window.field->setText("Hello World");
        window.field->setSelection(c.selStart, c.selLength);
        if (*c.clipboardBefore)
            QGuiApplication::clipboard()->setText(c.clipboardBefore);
        else
            QGuiApplication::clipboard()->clear();
        QTest::keyClick(window.field, Qt::Key(c.key), c.modifiers);
        EXPECT_EQ(window.field->text(), c.text);
        EXPECT_EQ(window.field->selectedText(), c.selected);
        EXPECT_EQ(window.field->cursorPosition(), c.cursor);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.clipboardAfter);
        EXPECT_TRUE(window.isVisible());
    }
}

TEST(QVStandardEvent, TellsWhichKeysItUsed)
{
    KeyWindow window;
    QListWidget list(&window);
    QGuiApplication::clipboard()->clear();
    bringToFront(window);
    EXPECT_TRUE(handle(window.field, Qt::Key_V, ctrl)); // nothing to paste, still used
    EXPECT_TRUE(handle(window.field, Qt::Key_A, ctrl | Qt::AltModifier)); // Alt is not looked at
    // Keys that take their normal course; Ctrl+W is a window's command, not a field's.
    const std::pair<int, Qt::KeyboardModifiers> normalCourse[] = {
        { Qt::Key_Escape, Qt::NoModifier },
        { Qt::Key_M, ctrl },
        { Qt::Key_Delete, ctrl },
        { Qt::Key_Delete, Qt::NoModifier },
        { Qt::Key_Backspace, Qt::NoModifier },
        { Qt::Key_A, Qt::ShiftModifier | Qt::MetaModifier },
        { Qt::Key_W, ctrl },
    };
    for (const auto &[key, modifiers] : normalCourse) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(handle(window.field, key, modifiers));
    }
    EXPECT_FALSE(handle(&list, Qt::Key_A, ctrl));
    EXPECT_FALSE(handle(&window, Qt::Key_A, ctrl));
    EXPECT_FALSE(handle(nullptr, Qt::Key_W, ctrl));
}

TEST(QVStandardEvent, AReadOnlyFieldCopiesButKeepsItsText)
{
    KeyWindow window;
    window.field->setReadOnly(true);
    bringToFront(window);
    window.field->setFocus();
    QGuiApplication::clipboard()->setText("There");
    window.field->setSelection(6, 5);
    QTest::keyClick(window.field, Qt::Key_V, ctrl);
    EXPECT_EQ(window.field->text(), "Hello World");
    QTest::keyClick(window.field, Qt::Key_X, ctrl);
    EXPECT_EQ(window.field->text(), "Hello World");
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "World");
}

TEST(QVStandardEvent, CtrlWClosesOnlyTheFrontWindow)
{
    KeyWindow back;
    KeyWindow front;
    bringToFront(back);
    bringToFront(front);
    ASSERT_EQ(QVStandardEvent::GetFrontWindowSkippingGlobalFloaters(), &front);

    // A window or field behind the front window gets no command.
    back.field->setSelection(0, 0);
    EXPECT_FALSE(handle(&back, Qt::Key_W, ctrl));
    EXPECT_FALSE(handle(back.field, Qt::Key_A, ctrl));
    EXPECT_TRUE(back.isVisible());
    EXPECT_EQ(back.field->selectedText(), "");

    front.field->setFocus();
    QTest::keyClick(front.field, Qt::Key_W, ctrl);
    EXPECT_FALSE(front.isVisible());
    EXPECT_TRUE(back.isVisible());
    EXPECT_EQ(QVStandardEvent::GetFrontWindowSkippingGlobalFloaters(), &back);
}

TEST(QVStandardEvent, OnlyAGlobalFloatingWindowIsSkipped)
{
    KeyWindow document;
    bringToFront(document);
    QWidget globalFloater(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    bringToFront(globalFloater);
    EXPECT_EQ(QVStandardEvent::GetFrontWindowSkippingGlobalFloaters(), &document);
    EXPECT_TRUE(handle(document.field, Qt::Key_A, ctrl));

    QWidget floater(nullptr, Qt::Tool);
    bringToFront(floater);
    EXPECT_EQ(QVStandardEvent::GetFrontWindowSkippingGlobalFloaters(), &floater);
    floater.hide();
    EXPECT_EQ(QVStandardEvent::GetFrontWindowSkippingGlobalFloaters(), &document);
}
