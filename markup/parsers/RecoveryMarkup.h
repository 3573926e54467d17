#pragma once

#include <string>
#include <string_view>

#include "TableContent.h"

class TTableDocument;

// What a recovery file holds: the table's markup, written so that reading it back gives the same
// table (no empty-cell filler, row groups kept, no generated ids). A name the markup cannot hold
// yet (a block element or an attribute name still being typed) rides along in an attribute of
// the program's own, so that a table that cannot be saved yet can be recovered too.
std::string RecoveryMarkup(const TTableDocument& document);
// The table of recovery markup, the carried names put back.
TTableContent ReadRecoveryMarkup(std::string_view bytes);
