#pragma once

#include <string>
#include <string_view>

#include "TableContent.h"

class TTableDocument;

// What a recovery file holds: the table's markup, written so that reading it back gives the same
// table (no empty-cell filler, row groups kept, no generated ids). A name the markup cannot hold
// yet (a block element or an attribute name still being typed) rides along in an attribute of
// the program's own, so that a table that cannot be saved yet can be recovered too.
// Where the table came from, kept beside it so that the offer to restore can name it and a
// restored table goes on being saved where it was.
struct TRecoveryOrigin {
    std::string FileName;      // the file it was opened from or last saved to; empty: none
    std::string SaveFileName;  // where 上書き保存 wrote it; empty: it asks for a name
    bool Clipboard = false;    // it came from the clipboard

    bool operator==(const TRecoveryOrigin&) const = default;
};

std::string RecoveryMarkup(const TTableDocument& document, const TRecoveryOrigin& origin = {});
// The table of recovery markup, the carried names put back.
TTableContent ReadRecoveryMarkup(std::string_view bytes);
// The origin written with the markup; an empty origin for markup written without one.
TRecoveryOrigin ReadRecoveryOrigin(std::string_view bytes);
