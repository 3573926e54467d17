#pragma once

#include "AccessibilityCheck.h"

class TTableDocument;

// Carries out a finding's repair through the document's commands, so that each change is a
// step the history can take back; the caller makes the steps one user action named after
// repair.Caption. rpHeadersIds changes the output preferences, not the table: the caller turns
// the preference on, and this does nothing.
void ApplyRepair(TTableDocument& document, const TRepair& repair);
