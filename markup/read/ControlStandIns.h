#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "MarkupTree.h"

// Control characters other than tab and line ends are refused by XML and replaced by the
// HTML parser, yet a cell may hold them. They are parsed as stand-ins from the private use
// area, 32 code points that do not occur in the text, and put back afterwards.
class TControlStandIns {
public:
    explicit TControlStandIns(std::string& text) : TControlStandIns(text, Needed(text)) {}
    // needed: Needed(text), known already.
    TControlStandIns(std::string& text, bool needed);

    // Puts the control characters back into every name, value and text of the tree.
    void Restore(TMarkupNode& node) const;

    // Whether any byte is stood in for. Every page is looked through whole, a block at a time
    // with no branch for each byte.
    static bool Needed(std::string_view text);

private:
    void Restore(std::string& text) const;
    std::optional<char> StoodInAt(std::string_view text, std::size_t at,
                                  std::string_view first) const;

    char32_t FBase = 0;
};
