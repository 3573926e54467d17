/*
 * Copies a subtree into a document and adds whitespace text nodes that indent the copy.
 * IndentedCopy recurses over the source's children. IsLaidOut decides whether an element is opened
 * up line by line or imported whole, and Repeat builds the indentation for each depth.
 */
#include "XdomUtil.h"

#include <string>

namespace {

std::u16string Repeat(std::u16string_view unit, int times) {
    std::u16string result;
    // A zero or negative depth gives an empty indent.
    if (times > 0) {
        result.reserve(unit.size() * static_cast<std::size_t>(times));
        for (int i = 0; i < times; ++i) {
            result += unit;
        }
    }
    return result;
}

bool IsOnlyChildText(const TdomNode& element) {
    const TdomNode* child = element.firstChild();
    return child && !child->nextSibling() && child->nodeType() == TdomNodeType::ntText;
}

bool IsLaidOut(const TdomNode& source, std::u16string_view inlineList) {
    const TdomElement* element = source.asElement();
    if (!element || IsOnlyChildText(source)) {
        return false;
    }
    // Both strings get a trailing comma, so the last list entry matches too. For tag "td" and list
    // "tr,td", the list becomes "tr,td," and contains "td,", so td is imported whole.
    const std::u16string needle = std::u16string(element->tagName()) + u',';
    const std::u16string list = std::u16string(inlineList) + u',';
    return list.find(needle) == std::u16string::npos;
}

void AppendText(TdomDocument& document, TdomNode& parent, std::u16string_view text) {
    parent.appendChild(document.createTextNode(text));
}

}  // namespace

void IndentedCopy(TdomDocument& document, const TdomNode& source, TdomNode& parent, int depth,
                  std::u16string_view indentUnit, std::u16string_view inlineList) {
    const std::u16string indent = Repeat(indentUnit, depth);
    AppendText(document, parent, indent);
    if (IsLaidOut(source, inlineList)) {
        // This is a shallow import: the element and its attributes are copied without children,
        // which are added below with whitespace between them.
        TdomNode* copy = parent.appendChild(document.importNode(&source, false));
        AppendText(document, *copy, u"\n");
        const std::u16string childIndent = indent + std::u16string(indentUnit);
        // With depth 1 and indent unit two spaces, the element line starts with two spaces and
        // each child starts with four.
        for (const TdomNode* child : source.childNodes()) {
            switch (child->nodeType()) {
                case TdomNodeType::ntElement:
                case TdomNodeType::ntEntityReference:
                case TdomNodeType::ntEntity:
                case TdomNodeType::ntComment:
                    IndentedCopy(document, *child, *copy, depth + 1, indentUnit, inlineList);
                    break;
                case TdomNodeType::ntText:
                case TdomNodeType::ntCDataSection:
                    // A text or CDATA child is put on a line of its own at the child indent. Its
                    // content is copied unchanged.
                    AppendText(document, *copy, childIndent);
                    copy->appendChild(document.importNode(child, false));
                    AppendText(document, *copy, u"\n");
                    break;
                default:
                    // Attributes are never children here (they sit in the element's attribute
                    // list and come along with importNode); other kinds are left out.
                    break;
            }
        }
        // Puts the end tag at the element's own indent, after the last child's line feed.
        AppendText(document, *copy, indent);
    } else {
        // A deep import: the element, its whole subtree, or a non-element node is copied as it
        // stands, with no whitespace added inside.
        parent.appendChild(document.importNode(&source, true));
    }
    AppendText(document, parent, u"\n");
}
