/*
 * Answers the profile questions of the markup writers: the words for profiles and document kinds
 * and back, which table attributes the HTML standard makes obsolete and what replaces them, and
 * how an attribute stands on td, th, caption or a common block element in XHTML 1.0 or HTML. The
 * name tables are plain arrays searched linearly. AttributeStanding tries the element's own
 * attributes first, then the profile's global and event attributes, then the Transitional extras,
 * and classes what is left. Element names are compared exactly, so only lower-case element names
 * are recognised.
 */
#include "MarkupProfile.h"

#include <algorithm>
#include <array>
#include <string>

#include "AsciiText.h"

namespace {

// One obsolete attribute and the advice the check shows for it; both views point at string
// literals, so the entries live for the whole run.
struct TObsolete {
    std::string_view Attribute;
    std::string_view Replacement;
};

// The presentational attributes of HTML 4 tables and what the HTML standard puts in their
// place. They are obsolete on td, th and caption alike, and on any table element they do not
// belong to they are no attribute at all, so the HTML profile drops them wherever they stand.
constexpr std::array kPresentational{
    TObsolete{"align", "CSS の text-align (caption は caption-side)"},
    TObsolete{"valign", "CSS の vertical-align"},
    TObsolete{"width", "CSS の width"},
    TObsolete{"height", "CSS の height"},
    TObsolete{"bgcolor", "CSS の background-color"},
    TObsolete{"border", "CSS の border"},
    TObsolete{"cellpadding", "CSS の padding (td と th に)"},
    TObsolete{"cellspacing", "CSS の border-spacing (table に)"},
    TObsolete{"nowrap", "CSS の white-space: nowrap"},
    TObsolete{"char", "CSS の text-align"},
    TObsolete{"charoff", "CSS の text-align"},
    TObsolete{"axis", "見出しセル (th) の scope"},
};

// Obsolete on td only: th keeps abbr, and scope means something on th alone.
constexpr std::array kOnDataCells{
    TObsolete{"abbr", "見出しセル (th) の abbr、または短くしたセルの文"},
    TObsolete{"scope", "セルを見出しセル (th) にして、その scope"},
};

// The only elements ObsoleteInHtml judges; any other element, table and tr included, keeps every
// attribute.
bool IsTableElement(std::string_view element) {
    return element == "td" || element == "th" || element == "caption";
}

// The ten event attributes XHTML 1.0 allows on the elements judged here; in XHTML mode they must
// match case exactly.
constexpr std::array<std::string_view, 10> kXhtmlEvents{
    "onclick",     "ondblclick", "onmousedown", "onmouseup", "onmouseover",
    "onmousemove", "onmouseout", "onkeypress",  "onkeydown", "onkeyup"};

// Attributes every element of XHTML 1.0 has.
constexpr std::array<std::string_view, 6> kXhtmlGlobal{"id",    "class", "style",
                                                       "title", "lang",  "xml:lang"};

// The global attributes of the HTML standard, besides data-*, aria-* and event handlers.
constexpr std::array<std::string_view, 28> kHtmlGlobal{"accesskey",    "autocapitalize",
                                                       "autocorrect",  "autofocus",
                                                       "class",        "contenteditable",
                                                       "dir",          "draggable",
                                                       "enterkeyhint", "hidden",
                                                       "id",           "inert",
                                                       "inputmode",    "is",
                                                       "itemid",       "itemprop",
                                                       "itemref",      "itemscope",
                                                       "itemtype",     "lang",
                                                       "nonce",        "popover",
                                                       "slot",         "spellcheck",
                                                       "style",        "tabindex",
                                                       "title",        "translate"};

// The event handler content attributes of the HTML standard's elements.
constexpr std::array<std::string_view, 70> kHtmlEvents{"onabort",
                                                       "onauxclick",
                                                       "onbeforeinput",
                                                       "onbeforematch",
                                                       "onbeforetoggle",
                                                       "onblur",
                                                       "oncancel",
                                                       "oncanplay",
                                                       "oncanplaythrough",
                                                       "onchange",
                                                       "onclick",
                                                       "onclose",
                                                       "oncontextlost",
                                                       "oncontextmenu",
                                                       "oncontextrestored",
                                                       "oncopy",
                                                       "oncuechange",
                                                       "oncut",
                                                       "ondblclick",
                                                       "ondrag",
                                                       "ondragend",
                                                       "ondragenter",
                                                       "ondragleave",
                                                       "ondragover",
                                                       "ondragstart",
                                                       "ondrop",
                                                       "ondurationchange",
                                                       "onemptied",
                                                       "onended",
                                                       "onerror",
                                                       "onfocus",
                                                       "onformdata",
                                                       "oninput",
                                                       "oninvalid",
                                                       "onkeydown",
                                                       "onkeypress",
                                                       "onkeyup",
                                                       "onload",
                                                       "onloadeddata",
                                                       "onloadedmetadata",
                                                       "onloadstart",
                                                       "onmousedown",
                                                       "onmouseenter",
                                                       "onmouseleave",
                                                       "onmousemove",
                                                       "onmouseout",
                                                       "onmouseover",
                                                       "onmouseup",
                                                       "onpaste",
                                                       "onpause",
                                                       "onplay",
                                                       "onplaying",
                                                       "onprogress",
                                                       "onratechange",
                                                       "onreset",
                                                       "onresize",
                                                       "onscroll",
                                                       "onscrollend",
                                                       "onsecuritypolicyviolation",
                                                       "onseeked",
                                                       "onseeking",
                                                       "onselect",
                                                       "onslotchange",
                                                       "onstalled",
                                                       "onsubmit",
                                                       "onsuspend",
                                                       "ontimeupdate",
                                                       "ontoggle",
                                                       "onvolumechange",
                                                       "onwaiting"};

// Takes only arrays of string_view, because deducing an array from string literals would give
// const char* elements; this is why the name tables state their element type and size.
template <std::size_t N>
bool Holds(const std::array<std::string_view, N>& names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// Any block element not in this list, such as section, is not judged and allows everything.
bool IsKnownBlock(std::string_view element) {
    static constexpr std::array<std::string_view, 11> kBlocks{
        "p", "div", "h1", "h2", "h3", "h4", "h5", "h6", "address", "pre", "blockquote"};
    return Holds(kBlocks, element);
}

// What the element itself adds to the global attributes in the profile (XHTML 1.0 Strict).
bool OwnAttribute(TOutputProfile profile, std::string_view element, std::string_view name) {
    // colspan, rowspan and headers belong to both cells in both profiles; in XHTML the cells also
    // share the rest of their Strict attributes.
    const bool xhtml = profile == TOutputProfile::opXhtml1;
    if (element == "td" || element == "th") {
        static constexpr std::array<std::string_view, 3> kBoth{"colspan", "rowspan", "headers"};
        if (Holds(kBoth, name)) {
            return true;
        }
        if (xhtml) {
            static constexpr std::array<std::string_view, 7> kXhtmlCell{
                "abbr", "axis", "scope", "align", "char", "charoff", "valign"};
            return Holds(kXhtmlCell, name);
        }
        // In HTML, scope and abbr belong to th alone; on a td they fall through to the global
        // checks and end as asNotAllowed.
        return element == "th" && (name == "scope" || name == "abbr");
    }
    if (element == "blockquote") {
        return name == "cite";
    }
    // Example: xml:space on pre is allowed in XHTML, but in HTML it fails every later check and is
    // asNotAllowed.
    return xhtml && element == "pre" && name == "xml:space";
}

// What XHTML 1.0 Transitional adds: the presentation that Strict moved to style sheets.
bool TransitionalAttribute(std::string_view element, std::string_view name) {
    // Consulted only in XHTML mode, after the Strict and global checks have failed, so names must
    // match case exactly.
    if (element == "td" || element == "th") {
        static constexpr std::array<std::string_view, 4> kCell{"nowrap", "bgcolor", "width",
                                                               "height"};
        return Holds(kCell, name);
    }
    if (element == "pre") {
        return name == "width";
    }
    // td, th and pre were answered above, so this covers p, div, h1 to h6 and caption; example:
    // align on a caption gives asTransitional, while on address or blockquote it is not allowed.
    return element != "address" && element != "blockquote" && name == "align";
}

}  // namespace

std::string_view ProfileName(TOutputProfile profile) {
    // Any profile other than opHtml is named xhtml1.
    return profile == TOutputProfile::opHtml ? "html" : "xhtml1";
}

std::optional<TOutputProfile> ProfileFromName(std::string_view name) {
    // Inverts ProfileName by trying each profile; the match is exact, so XHTML1 in capitals gives
    // nullopt.
    for (const TOutputProfile profile : {TOutputProfile::opXhtml1, TOutputProfile::opHtml}) {
        if (name == ProfileName(profile)) {
            return profile;
        }
    }
    return std::nullopt;
}

std::optional<std::string_view> ObsoleteInHtml(std::string_view element,
                                               std::string_view attribute) {
    // The element is compared as given, while the attribute is lowered, so ALIGN and Align on a td
    // both match align.
    if (!IsTableElement(element)) {
        return std::nullopt;
    }
    const std::string name = AsciiLower(attribute);
    for (const TObsolete& obsolete : kPresentational) {
        if (obsolete.Attribute == name) {
            return obsolete.Replacement;
        }
    }
    // abbr and scope are obsolete on td only: scope on td returns its kOnDataCells entry, while
    // scope on th or caption returns nullopt.
    if (element == "td") {
        for (const TObsolete& obsolete : kOnDataCells) {
            if (obsolete.Attribute == name) {
                return obsolete.Replacement;
            }
        }
    }
    return std::nullopt;
}

TAttributeStanding AttributeStanding(TOutputProfile profile, std::string_view element,
                                     std::string_view attribute) {
    // Elements without a known definition here, including table, tr and any custom name, take
    // every attribute.
    if (!IsTableElement(element) && !IsKnownBlock(element)) {
        return TAttributeStanding::asAllowed;
    }
    // XHTML is XML and tells ALIGN from align; an HTML page folds names to lower case.
    const bool xhtml = profile == TOutputProfile::opXhtml1;
    // lowered is built in both profiles but used only by HTML, and name may view it, so it must
    // outlive every use of name. Example: XHTML and ALIGN on a td is not the cell's own align, is
    // neither global nor Transitional, and ends as asNotAllowed.
    const std::string lowered = AsciiLower(attribute);
    const std::string_view name = xhtml ? attribute : std::string_view(lowered);
    if (OwnAttribute(profile, element, name)) {
        return TAttributeStanding::asAllowed;
    }
    // role, aria-* and data-* are allowed in HTML and reported as the other profile's attributes
    // in XHTML.
    const bool otherProfile =
        name == "role" || name.starts_with("aria-") || name.starts_with("data-");
    if (xhtml) {
        // dir is allowed beside the six names of kXhtmlGlobal.
        if (Holds(kXhtmlGlobal, name) || name == "dir" || Holds(kXhtmlEvents, name)) {
            return TAttributeStanding::asAllowed;
        }
        // Reached only after the Strict and global checks, so width on a td gives asTransitional,
        // while class, being global, never gets here.
        if (TransitionalAttribute(element, name)) {
            return TAttributeStanding::asTransitional;
        }
        return otherProfile ? TAttributeStanding::asOtherProfile : TAttributeStanding::asNotAllowed;
    }
    // In HTML, xml:lang and xmlns are accepted beside the globals, and onwheel beside the element
    // event handlers. An obsolete attribute such as width on a td has no entry and ends as
    // asNotAllowed.
    if (otherProfile || Holds(kHtmlGlobal, name) || name == "xml:lang" || name == "xmlns" ||
        Holds(kHtmlEvents, name) || name == "onwheel") {
        return TAttributeStanding::asAllowed;
    }
    return TAttributeStanding::asNotAllowed;
}

std::string_view DocumentKindName(TMarkupDocument kind) {
    // Every enumerator is named; mdFragment breaks out to share the fallback, so a value outside
    // the enum also reads as fragment.
    switch (kind) {
        case TMarkupDocument::mdXhtml:
            return "xhtml";
        case TMarkupDocument::mdHtml:
            return "html";
        case TMarkupDocument::mdFragment:
            break;
    }
    return "fragment";
}

std::optional<TMarkupDocument> DocumentKindFromName(std::string_view name) {
    // Inverts DocumentKindName; an unknown or differently cased word gives nullopt.
    for (const TMarkupDocument kind :
         {TMarkupDocument::mdFragment, TMarkupDocument::mdXhtml, TMarkupDocument::mdHtml}) {
        if (name == DocumentKindName(kind)) {
            return kind;
        }
    }
    return std::nullopt;
}
