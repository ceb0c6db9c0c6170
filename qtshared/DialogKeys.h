#pragma once

#include <initializer_list>

class QDialog;
class QEvent;
class QPushButton;
class QWidget;

namespace paydesk {

// Enter or Return without Ctrl or Alt.
bool isEnterKey(const QEvent* event);

// Moves the focus to the next field of the focus chain, as Tab would, but
// past the page tabs and the push buttons: Enter goes from field to field
// and presses a button only where the operator put the focus on it.
void focusNextField(QWidget* from);

// Enter in a form: on a push button it presses that button; on a combo box,
// check box, radio button or page tab it moves to the next field (line
// edits and lists keep their own Enter). No push button becomes the
// dialog's default by accident: QDialog makes its push buttons auto-default,
// and the first of them would take an Enter the operator meant for a field;
// only the given buttons are default.
void installDialogKeys(QDialog* dialog, std::initializer_list<QPushButton*> defaults = {});

} // namespace paydesk
