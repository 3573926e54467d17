#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "OutputPreferences.h"

class TTableDocument;

// The page's title: the text of the table's first caption row, else the base name of fileName
// (its last path part without the extension), else "表".
std::string DocumentTitle(const TTableDocument& table, std::string_view fileName);
// The same without a table: the base name of fileName, else "表".
std::string DocumentTitle(std::string_view fileName);

// What goes before the "<body>" line of the markup for the document kind of preferences, and
// what goes after its "</body>" line; both empty for the fragment. An XHTML page declares
// XHTML 1.0 Strict, or XHTML Basic 1.0 for a basic table (its tables have no row groups); an
// HTML page is written in the XML-compatible syntax, so that it reads back like the others.
std::string DocumentStart(const TOutputPreferences& preferences, std::string_view title);
std::string DocumentEnd(const TOutputPreferences& preferences);
