#pragma once

#include <string>
#include <utility>
#include <vector>

// A parsed markup document reduced to what the table reader looks at: elements with their
// names and attributes in order, and texts with their character references resolved, all in
// UTF-8. Comments and processing instructions are gone. Keeps the parsers' own trees out of
// the table code.
struct TMarkupNode {
    bool IsText = false;
    // An element's name as the parser gives it: an XML parser keeps its case, an HTML parser
    // gives it in lower case.
    std::string Name;
    std::vector<std::pair<std::string, std::string>> Attributes;
    std::string Text;  // a text node's characters
    std::vector<TMarkupNode> Children;
    // The parser stopped copying below this element because the nesting was too deep.
    bool Truncated = false;
};
