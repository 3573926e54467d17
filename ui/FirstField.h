#pragma once

class QWidget;

// Puts the keyboard focus on a reused dialog's first field and selects its text, so that what
// the user types replaces the last opening's entry instead of going into another field.
void FocusFirstField(QWidget* field);
