#include "foundation/standardediting.h"

#include <optional>

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace StandardEditing {
namespace {

const QString undo = QStringLiteral("EditUndo");
const QString cut = QStringLiteral("EditCut");
const QString copy = QStringLiteral("EditCopy");
const QString paste = QStringLiteral("EditPaste");
const QString clear = QStringLiteral("EditClear");

// What the commands need to know of a field, whatever its class.
struct FieldState
{
    bool readOnly = true;
    bool hasSelection = false;
    bool canUndo = false;
    bool canCopy = false; // a password field never gives its text away
};

template<typename TextEdit>
FieldState documentState(const TextEdit *edit)
{
    const bool selected = edit->textCursor().hasSelection();
    return { edit->isReadOnly(), selected, edit->document()->isUndoAvailable(), selected };
}

std::optional<FieldState> stateOf(const QWidget *field)
{
    if (const auto *line = qobject_cast<const QLineEdit *>(field)) {
        return FieldState { line->isReadOnly(), line->hasSelectedText(), line->isUndoAvailable(),
                            line->hasSelectedText() && line->echoMode() == QLineEdit::Normal };
    }
    if (const auto *edit = qobject_cast<const QTextEdit *>(field))
        return documentState(edit);
    if (const auto *edit = qobject_cast<const QPlainTextEdit *>(field))
        return documentState(edit);
    return std::nullopt;
}

bool clipboardHasText()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    return data && data->hasText() && !data->text().isEmpty();
}

template<typename TextEdit>
void removeSelection(TextEdit *edit)
{
    QTextCursor cursor = edit->textCursor();
    cursor.removeSelectedText();
    edit->setTextCursor(cursor);
}

void clearSelection(QWidget *field)
{
    if (auto *line = qobject_cast<QLineEdit *>(field))
        line->insert(QString());
    else if (auto *edit = qobject_cast<QTextEdit *>(field))
        removeSelection(edit);
    else if (auto *edit = qobject_cast<QPlainTextEdit *>(field))
        removeSelection(edit);
}

} // namespace

bool IsEditItem(const QString &itemName)
{
    return itemName == undo || itemName == cut || itemName == copy || itemName == paste
            || itemName == clear;
}

bool CanServe(const QString &itemName, QWidget *field)
{
    const std::optional<FieldState> state = stateOf(field);
    if (!state)
        return false;
    if (itemName == copy)
        return state->canCopy;
    if (state->readOnly)
        return false;
    if (itemName == undo)
        return state->canUndo;
    if (itemName == cut)
        return state->canCopy;
    if (itemName == paste)
        return clipboardHasText();
    if (itemName == clear)
        return state->hasSelection;
    return false;
}

void Serve(const QString &itemName, QWidget *field)
{
    if (!CanServe(itemName, field))
        return;
    if (itemName == clear) {
        clearSelection(field);
        return;
    }
    // The three field classes share these slots: "undo", "cut", "copy", "paste".
    const QByteArray slot = itemName.mid(4).toLower().toLatin1();
    QMetaObject::invokeMethod(field, slot.constData());
}

} // namespace StandardEditing
