#pragma once

#include <QString>

class QWidget;

// The Edit menu's commands as the focused text field serves them (single-line and
// multi-line fields alike). A read-only field can be copied from, never changed.
namespace StandardEditing {

// True for the items of the Edit menu that text editing serves.
bool IsEditItem(const QString &itemName);
// Whether the field can carry out the item now.
bool CanServe(const QString &itemName, QWidget *field);
// Carries out the item on the field when it can; otherwise nothing.
void Serve(const QString &itemName, QWidget *field);

} // namespace StandardEditing
