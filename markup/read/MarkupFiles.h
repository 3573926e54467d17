#pragma once

#include <string>
#include <string_view>

#include "MarkupReader.h"

class TTableDocument;

// Reads a markup file and loads its tables into the document in one step. Returns the message
// that lists what the table could not hold, naming the file ("" when nothing was left out).
// The table stays as it was when the file cannot be read (EFOpenError), is larger than
// kMaxWholeInput (EFileTooLarge, before it is read), holds no table
// (ENoTable) or is too large (ETableTooLarge).
std::string LoadMarkupFile(TTableDocument& document, const std::string& path,
                           const TMarkupReadOptions& options);
