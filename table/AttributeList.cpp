/*
 * Implements the "name=value" line rules: a line splits at its first "=", names compare through
 * AsciiSameText, and every lookup, change and deletion goes through FindAttribute, so only the
 * first line of a name is ever touched.
 */
#include "AttributeList.h"

#include "AsciiText.h"

std::string_view AttributeLineName(std::string_view line) {
    const std::size_t equals = line.find('=');
    // "a=b=c" has the name "a" and the value "b=c".
    return equals == std::string_view::npos ? std::string_view() : line.substr(0, equals);
}

std::string_view AttributeLineValue(std::string_view line) {
    const std::size_t equals = line.find('=');
    return equals == std::string_view::npos ? std::string_view() : line.substr(equals + 1);
}

bool SameAttributeName(std::string_view a, std::string_view b) {
    return AsciiSameText(a, b);
}

int FindAttribute(const TAttributeLines& lines, std::string_view name) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        // Needed because a line without "=" has the empty name, which would otherwise match a
        // search for the empty name.
        if (line.find('=') != std::string_view::npos &&
            SameAttributeName(AttributeLineName(line), name)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string_view AttributeValue(const TAttributeLines& lines, std::string_view name) {
    const int index = FindAttribute(lines, name);
    return index < 0 ? std::string_view() : AttributeLineValue(lines[index]);
}

void SetAttribute(TAttributeLines& lines, std::string_view name, std::string_view value) {
    const int index = FindAttribute(lines, name);
    // So SetAttribute never writes a line such as "rowspan=" with nothing after the "=".
    if (value.empty()) {
        if (index >= 0) {
            lines.erase(lines.begin() + index);
        }
        return;
    }
    // The name is written as passed in, so setting "colspan" to 3 over "ColSpan=2" leaves
    // "colspan=3".
    std::string line = std::string(name) + "=" + std::string(value);
    if (index >= 0) {
        lines[index] = std::move(line);
    } else {
        lines.push_back(std::move(line));
    }
}

void DeleteAttribute(TAttributeLines& lines, std::string_view name) {
    const int index = FindAttribute(lines, name);
    if (index >= 0) {
        lines.erase(lines.begin() + index);
    }
}
