/*
 * Checks the attribute-line helpers on lists of "name=value" strings. Lookup matches names without
 * regard to case and takes the first matching line, and the value is everything after the first
 * "=". Setting replaces in place, appends when the name is missing, or deletes the first match
 * when the value is empty.
 */
#include "AttributeList.h"

#include <gtest/gtest.h>

TEST(AttributeList, LookupTakesTheFirstLineOfTheNameInAnyCase) {
    // Index 0 has no "=", so the first named line is index 1. "x=y=z" shows that the value keeps
    // any later "=" signs.
    const TAttributeLines lines = {"novalue", "Class=a", "class=b", "id=", "x=y=z"};
    EXPECT_EQ(FindAttribute(lines, "CLASS"), 1);
    EXPECT_EQ(AttributeValue(lines, "class"), "a");
    EXPECT_EQ(AttributeValue(lines, "x"), "y=z");
    EXPECT_EQ(FindAttribute(lines, "id"), 3);
    EXPECT_EQ(AttributeValue(lines, "id"), "");
    EXPECT_EQ(FindAttribute(lines, "novalue"), -1);  // a line without "=" has no name
    EXPECT_EQ(FindAttribute(lines, ""), -1);
    EXPECT_EQ(AttributeLineName("novalue"), "");
    EXPECT_EQ(AttributeLineName("=v"), "");
}

TEST(AttributeList, SetReplacesInPlaceAppendsOrDeletes) {
    struct Case {
        const char* name;
        TAttributeLines before;
        const char* attribute;
        const char* value;
        TAttributeLines after;
    };
    // In "EmptyValueDeletes" only "Class=y" goes, because deletion takes the first match;
    // "class=z" stays.
    const Case cases[] = {
        {"ReplaceInPlaceWithNewCase",
         {"a=1", "CLASS=y", "b=2"},
         "class",
         "x",
         {"a=1", "class=x", "b=2"}},
        {"AppendWhenMissing", {"a=1"}, "class", "x", {"a=1", "class=x"}},
        {"EmptyValueDeletes", {"a=1", "Class=y", "class=z"}, "class", "", {"a=1", "class=z"}},
        {"EmptyValueOnMissingAddsNothing", {"a=1"}, "class", "", {"a=1"}},
        {"OnlyFirstReplaced", {"c=1", "C=2"}, "c", "3", {"c=3", "C=2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TAttributeLines lines = c.before;
        SetAttribute(lines, c.attribute, c.value);
        EXPECT_EQ(lines, c.after);
    }
}

TEST(AttributeList, DeleteRemovesOnlyTheFirstMatch) {
    TAttributeLines lines = {"class=a", "Class=b"};
    DeleteAttribute(lines, "CLASS");
    EXPECT_EQ(lines, TAttributeLines{"Class=b"});
    DeleteAttribute(lines, "none");
    EXPECT_EQ(lines, TAttributeLines{"Class=b"});
}
