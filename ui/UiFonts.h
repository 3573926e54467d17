#pragma once

#include <QFont>

// The window font: a Japanese UI face at the size of a 12-pixel MS P Gothic.
QFont JapaneseUiFont();
// A fixed-pitch Japanese face with a 16-pixel character height, for memos of markup and data.
QFont JapaneseFixedFont();
