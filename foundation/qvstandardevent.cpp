#include "foundation/qvstandardevent.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>

#include "foundation/frontwindowtracker.h"

namespace QVStandardEvent {
namespace {

struct KeyCommands
{
    int key;
    std::int32_t shiftCmd;
    std::int32_t cmd;
    std::int32_t plain; // Ctrl not held, with or without Shift
};

constexpr KeyCommands keyTable[] = {
    { Qt::Key_Escape, 301, 301, 301 },   { Qt::Key_W, 300, 300, -1 },
    { Qt::Key_Left, 201, 101, -1 },      { Qt::Key_Right, 202, 102, -1 },
    { Qt::Key_Down, 200, 100, -1 },      { Qt::Key_Up, 204, 103, -1 },
    { Qt::Key_C, 50, 50, -1 },           { Qt::Key_X, 51, 51, -1 },
    { Qt::Key_V, 52, 52, -1 },           { Qt::Key_M, 303, 303, -1 },
    { Qt::Key_A, 220, 220, -1 },         { Qt::Key_Delete, 210, 210, 6 },
    { Qt::Key_Backspace, 6, 6, 6 },
};

constexpr std::int32_t closeWindow = 300;

void select(QLineEdit *field, int start, int length)
{
    if (length == 0)
        field->setCursorPosition(start);
    else
        field->setSelection(start, length);
}

void copySelection(const QLineEdit *field)
{
    QGuiApplication::clipboard()->setText(field->selectedText());
}

// A read-only field gives its text to the clipboard but takes none.
void paste(QLineEdit *field)
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    if (!field->isReadOnly() && data && data->hasText())
        field->insert(data->text());
}

void cut(QLineEdit *field)
{
    copySelection(field);
    if (!field->isReadOnly())
        field->insert(QString());
}

// Carries out one command code; false for a code the field has no command for.
bool runFieldCommand(QLineEdit *field, std::int32_t command)
{
    const int start = field->hasSelectedText() ? field->selectionStart() : field->cursorPosition();
    const int length = int(field->text().size());
    switch (command) {
    case 101:
    case 103:
        select(field, 0, 0);
        return true;
    case 102:
    case 100:
        select(field, length, 0);
        return true;
    case 201:
    case 204:
        select(field, 0, start);
        return true;
    case 202:
    case 200:
        select(field, start, length - start);
        return true;
    case 220:
        select(field, 0, length);
        return true;
    case 50:
        copySelection(field);
        return true;
    case 51:
        cut(field);
        return true;
    case 52:
        paste(field);
        return true;
    default:
        return false;
    }
}

} // namespace

bool HandleStandardEvent(QObject *target, const QKeyEvent &key)
{
    if (!target || !target->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(target);
    if (widget->isWindow())
        return HandleStandardWindowEvent(widget, key);
    if (auto *field = qobject_cast<QLineEdit *>(widget))
        return HandleStandardEditFieldEvent(field, key);
    return false;
}

bool HandleStandardWindowEvent(QWidget *window, const QKeyEvent &key)
{
    if (window != GetFrontWindowSkippingGlobalFloaters()
        || GetKeyCmd(key.key(), key.modifiers()) != closeWindow)
        return false;
    window->close();
    return true;
}

bool HandleStandardEditFieldEvent(QLineEdit *field, const QKeyEvent &key)
{
    if (field->window() != GetFrontWindowSkippingGlobalFloaters())
        return false;
    return runFieldCommand(field, GetKeyCmd(key.key(), key.modifiers()));
}

std::int32_t GetKeyCmd(int key, Qt::KeyboardModifiers modifiers)
{
    const bool cmd = modifiers.testFlag(Qt::ControlModifier);
    const bool shift = modifiers.testFlag(Qt::ShiftModifier);
    for (const KeyCommands &row : keyTable) {
        if (row.key == key)
            return !cmd ? row.plain : shift ? row.shiftCmd : row.cmd;
    }
    return -1;
}

QWidget *GetFrontWindowSkippingGlobalFloaters()
{
    return FrontWindowTracker::Get().Front();
}

} // namespace QVStandardEvent
