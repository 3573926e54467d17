#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "OutputPreferences.h"

// What the HTML profile writes differently from XHTML 1.0, stated once for both writers, the
// reader and the check.

// The words that name a profile in the settings and on the command line: "xhtml1", "html".
std::string_view ProfileName(TOutputProfile profile);
std::optional<TOutputProfile> ProfileFromName(std::string_view name);
// The words that name a document kind in the settings and on the command line: "fragment",
// "xhtml", "html".
std::string_view DocumentKindName(TMarkupDocument kind);
std::optional<TMarkupDocument> DocumentKindFromName(std::string_view name);

// The summary row's text goes into the caption as
// <details><summary>kSummaryTitle</summary><p>text</p></details>.
inline constexpr std::string_view kSummaryTitle = "表の説明";

// The HTML profile writes a table's foot after its last body; XHTML 1.0 puts it before the
// first.
inline bool FootGoesLast(const TOutputPreferences& preferences) {
    return preferences.Profile == TOutputProfile::opHtml;
}

// Whether the HTML standard makes the attribute obsolete on the element (td, th or caption;
// names without regard to case), so that the HTML profile does not write it. The answer is
// what replaces it, for the check to say; empty optional when it stays.
std::optional<std::string_view> ObsoleteInHtml(std::string_view element,
                                               std::string_view attribute);

// Whether the profile writes the attribute on the element: every attribute in XHTML 1.0, all
// but the obsolete ones of table elements in HTML.
inline bool WritesAttribute(const TOutputPreferences& preferences, std::string_view element,
                            std::string_view attribute) {
    return preferences.Profile != TOutputProfile::opHtml ||
           !ObsoleteInHtml(element, attribute).has_value();
}

// How an attribute stands on an element in a profile, by the element's definition there:
// allowed; in XHTML 1.0 Transitional only (width on td: the saved XHTML page is Strict); an
// attribute of the other profile's (data-*, aria-* and role in XHTML 1.0); or not an attribute
// of that element at all (scope on a caption, a misspelt clas). Only elements whose
// definitions are known are judged (td, th, caption, and the common block elements); the
// others allow everything.
enum class TAttributeStanding : std::uint8_t {
    asAllowed,
    asTransitional,
    asOtherProfile,
    asNotAllowed
};
TAttributeStanding AttributeStanding(TOutputProfile profile, std::string_view element,
                                     std::string_view attribute);
