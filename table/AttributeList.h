#pragma once

#include <string>
#include <string_view>
#include <vector>

// The rules for a cell's attribute lines "name=value", used by every command that reads or
// changes them. Names compare without regard to the case of A–Z.
using TAttributeLines = std::vector<std::string>;

// The text before the first "="; a line without "=" has the empty name.
std::string_view AttributeLineName(std::string_view line);
// The text after the first "="; empty when the line has none.
std::string_view AttributeLineValue(std::string_view line);
bool SameAttributeName(std::string_view a, std::string_view b);

// Index of the first line whose name equals name; a line without "=" is never found.
// −1 when there is none.
int FindAttribute(const TAttributeLines& lines, std::string_view name);
// The value of the first line of that name; empty when there is none.
std::string_view AttributeValue(const TAttributeLines& lines, std::string_view name);
// A non-empty value replaces the found line in place (with name as now given) or is
// appended; an empty value deletes the found line and adds nothing.
void SetAttribute(TAttributeLines& lines, std::string_view name, std::string_view value);
// Deletes the first line of that name, if any.
void DeleteAttribute(TAttributeLines& lines, std::string_view name);
