#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "MarkupReader.h"
#include "MarkupTree.h"

// What cleaning dropped, by name with its count, in the order first met.
struct TDroppedCounts {
    std::vector<TDroppedCount> Presentation;
    std::vector<TDroppedCount> Script;
    std::vector<TDroppedCount> Styles;  // style sheets: never kept, but no script

    // later's counts added, names new here behind the ones already met.
    void Add(TDroppedCounts& later);
};

// Cleans other programs' markup as it is read: script never stays (script and style elements,
// event attributes, javascript: links), presentation stays only when the user keeps it (style,
// align, width, office classes …). Quillet's own markup is never cleaned. What is dropped is
// counted in the counts the caller gives, so that each part of a table keeps its own.
class TMarkupCleaner {
public:
    TMarkupCleaner(TMarkupOrigin origin, bool keepPresentation);

    bool Foreign() const { return FForeign; }
    // Whether presentation is dropped.
    bool Cleans() const { return FClean; }

    // Whether the attribute is dropped: script always, presentation unless it is kept.
    bool DropsAttribute(const std::string& name, const std::string& value,
                        TDroppedCounts& counts) const;
    // A class value without the names programs generate; empty when none is left.
    std::string UserClasses(const std::string& value, TDroppedCounts& counts) const;
    // Whether the element is script (foreign markup only): it is dropped whole.
    bool DropsScriptElement(const TMarkupNode& element, TDroppedCounts& counts) const;
    // Whether the element is a column's or column group's presentation, dropped whole.
    bool DropsColumns(const TMarkupNode& element, TDroppedCounts& counts) const;
    // Counts the script elements in what is otherwise not read (a document's head).
    void DropScriptIn(const TMarkupNode& node, TDroppedCounts& counts) const;

    // Elements whose content a reader never shows: script and style.
    static bool IsScriptElement(const TMarkupNode& node);

private:
    // Counts a dropped script or style element under its kind.
    static void CountDropped(const TMarkupNode& element, TDroppedCounts& counts);

    bool FForeign;
    bool FClean;
};
