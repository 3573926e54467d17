#pragma once

#include <string_view>

#include "Dom.h"

// Appends to parent an indented copy of source, made in document, so that written out each
// laid-out element stands on its own lines, its children indented by one more indentUnit than
// itself (depth units for source). An element is copied whole on one line when its only child
// is a text, or when its tag name followed by "," occurs anywhere in inlineList followed by ","
// (a plain substring test: "r" matches the list "tr"). Texts, an element kept whole and every
// copied node are followed by a line feed. source is not changed.
void IndentedCopy(TdomDocument& document, const TdomNode& source, TdomNode& parent, int depth,
                  std::u16string_view indentUnit, std::u16string_view inlineList);
