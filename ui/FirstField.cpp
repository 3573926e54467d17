/*
 * Focuses a dialog's field and, when it is a line or plain-text edit, selects all of its text.
 */
#include "FirstField.h"

#include <QLineEdit>
#include <QPlainTextEdit>

void FocusFirstField(QWidget* field) {
    field->setFocus(Qt::OtherFocusReason);
    if (auto* line = qobject_cast<QLineEdit*>(field)) {
        line->selectAll();
    } else if (auto* memo = qobject_cast<QPlainTextEdit*>(field)) {
        memo->selectAll();
    }
}
