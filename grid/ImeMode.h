#pragma once

#include "CellTypes.h"

class QWidget;

// Puts a widget into an input-method mode. imDontCare leaves it as it is, imDisable switches
// the input method off; the closed and alphanumeric modes keep it available but start in direct
// (Latin) input, and the other modes open it and leave the choice of script to it.
void SetImeMode(QWidget& widget, TImeMode mode);
