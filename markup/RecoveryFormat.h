#pragma once

#include <string>
#include <string_view>

#include "OutputPreferences.h"

// The format of a recovery file, which the writer and the reader share: a table's markup
// written so that reading it back gives the same table (no empty-cell filler, row groups kept,
// no generated ids). A name the markup cannot hold yet (a block element or an attribute name
// still being typed) rides along in an attribute of the program's own, so that a table that
// cannot be saved yet can be recovered too.

// Where the table came from, kept beside it so that the offer to restore can name it and a
// restored table goes on being saved where it was.
struct TRecoveryOrigin {
    std::string FileName;      // the file it was opened from or last saved to; empty: none
    std::string SaveFileName;  // where 上書き保存 wrote it; empty: it asks for a name
    bool Clipboard = false;    // it came from the clipboard

    bool operator==(const TRecoveryOrigin&) const = default;
};

// The attributes that carry what the markup cannot hold.
inline constexpr std::string_view kRecoveryElementCarrier = "data-quillet-element";
inline constexpr std::string_view kRecoveryAttributeCarrier = "data-quillet-attribute-";
inline constexpr std::string_view kRecoveryRowCarrier = "data-quillet-row";
// The markup shows a row's new-group mark only where it starts a group the rows would not.
inline constexpr std::string_view kRecoveryGroupCarrier = "data-quillet-new-group";

// The origin rides in a processing instruction before the markup, where the reader does not
// look.
inline constexpr std::string_view kRecoveryOriginStart = "<?quillet-origin ";

// The preferences a recovery file is written with.
TOutputPreferences RecoveryPreferences();

// An origin value percent-encoded wherever it could end the instruction or break its
// attributes, and decoded back.
std::string EncodedOriginValue(std::string_view value);
std::string DecodedOriginValue(std::string_view value);
