/*
 * Holds the rules for cleaning other programs' markup as it is read: which attributes, class names
 * and elements are dropped. Each drop is counted by a name such as onclick, <script> or
 * class="ms…" in a TDroppedCounts the caller passes, and Add merges one set of counts into
 * another. Script is dropped from any foreign markup, presentation only when FClean is set, and
 * markup of the program's own origin passes untouched.
 */
#include "MarkupCleaner.h"

#include <algorithm>
#include <initializer_list>
#include <utility>

#include "AsciiText.h"
#include "AttributeList.h"

namespace {

// Text nodes carry no name, so they never match.
bool Named(const TMarkupNode& node, std::string_view name) {
    return !node.IsText && SameAttributeName(node.Name, name);
}

std::string Tag(const TMarkupNode& node) {
    return "<" + node.Name + ">";
}

// A linear search keeps the order in which names were first met; a new name is appended with a
// count of 1.
void Count(std::vector<TDroppedCount>& counts, std::string name) {
    for (TDroppedCount& count : counts) {
        if (count.Name == name) {
            ++count.Count;
            return;
        }
    }
    counts.push_back({std::move(name), 1});
}

// A name new to into is moved out of from, so from's entries are not to be read afterwards.
void AddCounts(std::vector<TDroppedCount>& into, std::vector<TDroppedCount>& from) {
    for (TDroppedCount& count : from) {
        const auto same = std::find_if(into.begin(), into.end(), [&](const TDroppedCount& c) {
            return c.Name == count.Name;
        });
        if (same != into.end()) {
            same->Count += count.Count;
        } else {
            into.push_back(std::move(count));
        }
    }
}

// Whether a value is a javascript: address, as a browser reads it (blanks and control
// characters before it and inside the scheme ignored, any case).
bool IsScriptAddress(std::string_view value) {
    std::string scheme;
    for (char c : value) {
        // Bytes up to 0x20 are skipped anywhere before the colon, so " Java\tScript:" gives
        // "javascript".
        if (static_cast<unsigned char>(c) <= 0x20) {
            continue;
        }
        if (c == ':') {
            break;
        }
        scheme += AsciiLower(c);
        // A scheme longer than ten letters can match neither name, so long values end the loop
        // early.
        if (scheme.size() > 10) {
            return false;
        }
    }
    return scheme == "javascript" || scheme == "vbscript";
}

bool IsEventAttribute(std::string_view name) {
    // Any name of three or more characters that starts with on in any case, such as onclick or
    // ONLOAD, is an event attribute; on alone is not.
    return name.size() > 2 && AsciiLower(name.substr(0, 2)) == "on";
}

// The attributes that mean something in a hand-finished table; everything else other
// programs write (style, align, width, bgcolor, sdval, x:num …) is presentation.
bool IsMeaningfulAttribute(std::string_view name) {
    // Compared in lower case, so ROWSPAN is kept like rowspan.
    const std::string lower = AsciiLower(name);
    for (std::string_view kept :
         {"id", "headers", "scope", "abbr", "axis", "lang", "xml:lang", "dir", "title", "href",
          "class", "colspan", "rowspan", "summary"}) {
        if (lower == kept) {
            return true;
        }
    }
    return false;
}

// Class names that office programs and browsers generate, as opposed to the user's own.
bool IsGeneratedClass(std::string_view name) {
    // LibreOffice names every cell by its cell style, "Default" unless the user chose one.
    if (name == "Default") {
        return true;
    }
    const std::string lower = AsciiLower(name);
    if (lower.starts_with("mso") || lower.starts_with("apple-") || lower.starts_with("gmail")) {
        return true;
    }
    // xl followed only by digits, such as xl65; xl alone and xlHead stay.
    return lower.size() > 2 && lower.starts_with("xl") &&
           std::all_of(lower.begin() + 2, lower.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

// Each kind is merged on its own, so a name counted under both Script and Styles stays in both.
void TDroppedCounts::Add(TDroppedCounts& later) {
    AddCounts(Presentation, later.Presentation);
    AddCounts(Script, later.Script);
    AddCounts(Styles, later.Styles);
}

// FClean needs foreign markup, so the program's own markup is never cleaned, whatever
// keepPresentation says.
TMarkupCleaner::TMarkupCleaner(TMarkupOrigin origin, bool keepPresentation)
    : FForeign(origin == TMarkupOrigin::moForeign), FClean(FForeign && !keepPresentation) {}

bool TMarkupCleaner::IsScriptElement(const TMarkupNode& node) {
    return Named(node, "script") || Named(node, "style");
}

bool TMarkupCleaner::DropsAttribute(const std::string& name, const std::string& value,
                                    TDroppedCounts& counts) const {
    if (!FForeign) {
        return false;
    }
    // Script is tested first, so an event attribute counts under Script even when presentation is
    // dropped too. A javascript: value is counted by its attribute name as written, such as
    // href="javascript:…"; an event name is counted lower-cased.
    if (IsEventAttribute(name) || IsScriptAddress(value)) {
        Count(counts.Script, IsEventAttribute(name) ? AsciiLower(name) : name + "=\"javascript:…\"");
        return true;
    }
    if (FClean && !IsMeaningfulAttribute(name)) {
        Count(counts.Presentation, AsciiLower(name));
        return true;
    }
    return false;
}

// No origin check is made here. Runs of blanks give empty names, which are skipped, and kept names
// are joined by single spaces. For example, "xl65  total Default" gives "total", with class="xl…"
// and class="De…" counted.
std::string TMarkupCleaner::UserClasses(const std::string& value, TDroppedCounts& counts) const {
    std::string kept;
    std::size_t start = 0;
    while (start < value.size()) {
        std::size_t end = value.find_first_of(" \t\n\r\f", start);
        if (end == std::string::npos) {
            end = value.size();
        }
        const std::string_view name = std::string_view(value).substr(start, end - start);
        if (!name.empty()) {
            if (IsGeneratedClass(name)) {
                Count(counts.Presentation, "class=\"" + std::string(name.substr(0, 2)) + "…\"");
            } else {
                kept += (kept.empty() ? "" : " ") + std::string(name);
            }
        }
        // end + 1 steps past the blank; after the last name, end is value.size(), so the loop
        // ends.
        start = end + 1;
    }
    return kept;
}

bool TMarkupCleaner::DropsScriptElement(const TMarkupNode& element, TDroppedCounts& counts) const {
    if (!FForeign || !IsScriptElement(element)) {
        return false;
    }
    CountDropped(element, counts);
    return true;
}

void TMarkupCleaner::CountDropped(const TMarkupNode& element, TDroppedCounts& counts) {
    // A style sheet is no script; it is told apart, since no setting keeps it.
    Count(Named(element, "style") ? counts.Styles : counts.Script, Tag(element));
}

bool TMarkupCleaner::DropsColumns(const TMarkupNode& element, TDroppedCounts& counts) const {
    // Only when presentation is cleaned: a kept-presentation read keeps col and colgroup.
    if (!FClean || !(Named(element, "colgroup") || Named(element, "col"))) {
        return false;
    }
    Count(counts.Presentation, Tag(element));
    return true;
}

// No origin check is made here. It descends into every non-text child except script and style,
// whose contents are counted as one element and not searched.
void TMarkupCleaner::DropScriptIn(const TMarkupNode& node, TDroppedCounts& counts) const {
    for (const TMarkupNode& child : node.Children) {
        if (IsScriptElement(child)) {
            CountDropped(child, counts);
        } else if (!child.IsText) {
            DropScriptIn(child, counts);
        }
    }
}
