#include "GumboReader.h"

#include <gumbo.h>

#include <memory>
#include <new>
#include <vector>

#include "AsciiText.h"
#include "MarkupLimits.h"

namespace {

// Deleter that lets a unique_ptr release a whole GumboOutput through gumbo's own destroy call.
struct TGumboFree {
    void operator()(GumboOutput* output) const {
        gumbo_destroy_output(&kGumboDefaultOptions, output);
    }
};

// The whole text parsed by gumbo; its errors themselves are of no use here.
std::unique_ptr<GumboOutput, TGumboFree> GumboParsed(const std::string& text) {
    GumboOptions options = kGumboDefaultOptions;
    // With max_errors at zero gumbo keeps no error records; parsing itself goes on as usual.
    options.max_errors = 0;
    std::unique_ptr<GumboOutput, TGumboFree> output(
        gumbo_parse_with_options(&options, text.data(), text.size()));
    // A null output is taken as gumbo running out of memory and reported as std::bad_alloc.
    if (!output) {
        throw std::bad_alloc();
    }
    return output;
}

std::string GumboTagName(const GumboElement& element) {
    // A known tag gets gumbo's normalized name. For an unknown one, gumbo_tag_from_original_text
    // narrows the source piece to the bare name, which is then lower-cased, so <My-Tag a=1> gives
    // my-tag.
    if (element.tag != GUMBO_TAG_UNKNOWN) {
        return gumbo_normalized_tagname(element.tag);
    }
    GumboStringPiece piece = element.original_tag;
    gumbo_tag_from_original_text(&piece);
    return AsciiLower(std::string_view(piece.data, piece.length));
}

// Precondition: node is an element or template, since v.element is read. depth is node's own
// depth, 0 for the root. At the cut depth, name and attributes are still copied, and Truncated is
// set only if children were left out.
void CopyGumbo(const GumboNode& node, TMarkupNode& out, int depth) {
    const GumboElement& element = node.v.element;
    out.Name = GumboTagName(element);
    for (unsigned k = 0; k < element.attributes.length; ++k) {
        const auto* attr = static_cast<const GumboAttribute*>(element.attributes.data[k]);
        out.Attributes.emplace_back(attr->name, attr->value);
    }
    if (depth >= kMaxCopiedDepth) {
        out.Truncated = element.children.length > 0;
        return;
    }
    for (unsigned k = 0; k < element.children.length; ++k) {
        const auto* child = static_cast<const GumboNode*>(element.children.data[k]);
        switch (child->type) {
            case GUMBO_NODE_ELEMENT:
            case GUMBO_NODE_TEMPLATE:
                CopyGumbo(*child, out.Children.emplace_back(), depth + 1);
                break;
            case GUMBO_NODE_TEXT:
            case GUMBO_NODE_WHITESPACE:
            case GUMBO_NODE_CDATA: {
                TMarkupNode& text = out.Children.emplace_back();
                text.IsText = true;
                // Whitespace and CDATA nodes become plain text nodes, the same as any other text.
                text.Text = child->v.text.text;
                break;
            }
            default:
                break;
        }
    }
}

// ReadHtml: gumbo's tree given to a unit reader an element, a table start, a row at a time.
class TGumboReader {
public:
    TGumboReader(const TControlStandIns& standIns, const TMarkupReadOptions& options)
        : FStandIns(standIns), FReader(options, TMarkupOrigin::moForeign) {}

    // Only the body is split up. Head and every other child of html, texts included, reach the
    // reader as one copied piece each.
    TMarkupReadResult Read(const GumboNode& html) {
        for (const GumboNode* child : Children(html)) {
            if (IsElement(*child) && GumboTagName(child->v.element) == "body") {
                Body(*child, 1);
            } else {
                FReader.HtmlChild(Copy(*child, 1));
            }
        }
        return FReader.Finish();
    }

private:
    // The children CopyGumbo copies: elements and texts, no comments.
    static std::vector<const GumboNode*> Children(const GumboNode& node) {
        std::vector<const GumboNode*> children;
        const GumboVector& list = node.v.element.children;
        for (unsigned k = 0; k < list.length; ++k) {
            const auto* child = static_cast<const GumboNode*>(list.data[k]);
            if (IsElement(*child) || IsText(*child)) {
                children.push_back(child);
            }
        }
        return children;
    }
    static bool IsElement(const GumboNode& node) {
        return node.type == GUMBO_NODE_ELEMENT || node.type == GUMBO_NODE_TEMPLATE;
    }
    static bool IsText(const GumboNode& node) {
        return node.type == GUMBO_NODE_TEXT || node.type == GUMBO_NODE_WHITESPACE ||
               node.type == GUMBO_NODE_CDATA;
    }
    static bool IsBlankText(const GumboNode& node) {
        // Only valid on text nodes, since it reads v.text.
        return IsAsciiBlank(node.v.text.text);
    }

    TMarkupNode Copy(const GumboNode& node, int depth) const {
        TMarkupNode copy;
        if (IsText(node)) {
            copy.IsText = true;
            copy.Text = node.v.text.text;
        } else {
            CopyGumbo(node, copy, depth);
        }
        FStandIns.Restore(copy);
        return copy;
    }

    // An element's name and attributes, its children left out.
    TMarkupNode Shallow(const GumboNode& element) const {
        TMarkupNode copy;
        copy.Name = GumboTagName(element.v.element);
        const GumboVector& attributes = element.v.element.attributes;
        for (unsigned k = 0; k < attributes.length; ++k) {
            const auto* attr = static_cast<const GumboAttribute*>(attributes.data[k]);
            copy.Attributes.emplace_back(attr->name, attr->value);
        }
        FStandIns.Restore(copy);
        return copy;
    }

    // Whether the copy of the element holds a table: below the depth where copying stops, none.
    static bool HoldsTable(const GumboNode& element, int depth) {
        // Matches CopyGumbo's cut, so a table that a copy would leave out is not searched for.
        if (depth >= kMaxCopiedDepth) {
            return false;
        }
        for (const GumboNode* child : Children(element)) {
            if (IsElement(*child) &&
                (GumboTagName(child->v.element) == "table" || HoldsTable(*child, depth + 1))) {
                return true;
            }
        }
        return false;
    }

    void Body(const GumboNode& body, int depth) {
        // A span standing alone is a single copied cell: the reader needs the body whole.
        const GumboNode* single = nullptr;
        // shown counts the children other than blank text, script, style and br, and single ends
        // on the last of them. A body of <span>x</span><br> gives shown 1 with single the span, so
        // it goes whole; <p>a</p><table> gives shown 2.
        int shown = 0;
        for (const GumboNode* child : Children(body)) {
            bool nothing = false;
            if (IsText(*child)) {
                nothing = IsBlankText(*child);
            } else {
                const std::string name = GumboTagName(child->v.element);
                nothing = name == "script" || name == "style" || name == "br";
            }
            if (!nothing) {
                single = child;
                ++shown;
            }
        }
        if (depth >= kMaxCopiedDepth ||
            (shown == 1 && IsElement(*single) && GumboTagName(single->v.element) == "span")) {
            FReader.WholeBody(Copy(body, depth));
            return;
        }
        // Blank texts, script and style go through Top too, and reach the reader as BodyChild
        // pieces.
        for (const GumboNode* child : Children(body)) {
            Top(*child, depth + 1);
        }
    }

    // A non-element, or any node at the cut, goes as it stands. An element with a table somewhere
    // in its copied descendants is handed as a shallow Surrounding and its children are walked the
    // same way, so a table inside divs is still read a row at a time.
    void Top(const GumboNode& node, int depth) {
        if (!IsElement(node) || depth >= kMaxCopiedDepth) {
            FReader.BodyChild(Copy(node, depth));
            return;
        }
        const std::string name = GumboTagName(node.v.element);
        if (name == "table") {
            Table(node, depth);
        } else if (name != "script" && name != "style" && name != "br" && HoldsTable(node, depth)) {
            FReader.Surrounding(Shallow(node));
            for (const GumboNode* child : Children(node)) {
                Top(*child, depth + 1);
            }
        } else {
            FReader.BodyChild(Copy(node, depth));
        }
    }

    // Each thead, tbody or tfoot is given as GroupStart, then each of its children as one
    // GroupChild, then GroupEnd. Any other child of the table, such as a caption or text, goes as
    // one TableChild.
    void Table(const GumboNode& table, int depth) {
        FReader.TableStart(Shallow(table));
        for (const GumboNode* child : Children(table)) {
            // A group's rows would sit at depth + 2. A group that itself reaches the cut is copied
            // as one TableChild instead, cut where ParseHtml's copy would cut it.
            const bool group = IsElement(*child) && depth + 1 < kMaxCopiedDepth &&
                               (GumboTagName(child->v.element) == "thead" ||
                                GumboTagName(child->v.element) == "tbody" ||
                                GumboTagName(child->v.element) == "tfoot");
            if (!group) {
                FReader.TableChild(Copy(*child, depth + 1));
                continue;
            }
            FReader.GroupStart(Shallow(*child));
            for (const GumboNode* row : Children(*child)) {
                FReader.GroupChild(Copy(*row, depth + 2));
            }
            FReader.GroupEnd();
        }
        FReader.TableEnd();
    }

    const TControlStandIns& FStandIns;
    TMarkupUnitReader FReader;
};

}  // namespace

TMarkupNode ParseHtml(const std::string& text) {
    const auto output = GumboParsed(text);
    TMarkupNode root;
    CopyGumbo(*output->root, root, 0);
    return root;
}

TMarkupReadResult ReadHtml(const std::string& text, const TControlStandIns& standIns,
                           const TMarkupReadOptions& options) {
    const auto output = GumboParsed(text);
    // The temporary reader lives only within this call, while output still holds gumbo's tree.
    return TGumboReader(standIns, options).Read(*output->root);
}
