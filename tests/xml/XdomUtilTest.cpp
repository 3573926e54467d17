/*
 * Tests IndentedCopy by writing the copy with the test-support writer and comparing its bytes with
 * expected text. IndentedCopy copies a source node under a target parent and adds line feeds and
 * indentation. The fixture's IndentAndWrite copies into a fresh document and writes each child of
 * that document's root. Table-driven cases fix how an element is laid out by its name and its
 * content. A randomised test checks that the copy differs from its source only in layout
 * characters.
 */
#include "XdomUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "XmlTestSupport.h"

namespace {

class XdomUtilTest : public ::testing::Test {
protected:
    // The indented copy of source written the way the output chain writes it: each child of
    // the target's root in turn.
    std::string IndentAndWrite(const TdomNode& source, std::u16string_view unit,
                               std::u16string_view list = u"tr", int depth = 0) {
        // A separate document on each call leaves the source and every earlier copy untouched.
        TdomDocument* target = FImpl.createDocument(u"body");
        // depth repeats unit that many times as the first line's margin: depth 3 with two spaces
        // gives the six spaces before "<tr>" in the InlineElementCopiedDirectlyAtDepth case.
        IndentedCopy(*target, source, *target->documentElement(), depth, unit, list);
        return WriteChildren(*target->documentElement());
    }

    // body > table > tbody > tr > (td "a", td "b")
    TdomElement* ExampleTable() {
        TdomElement* table = AddElement(*FDoc, *FRoot, u"table");
        TdomElement* tr = AddElement(*FDoc, *AddElement(*FDoc, *table, u"tbody"), u"tr");
        AddText(*FDoc, *AddElement(*FDoc, *tr, u"td"), u"a");
        AddText(*FDoc, *AddElement(*FDoc, *tr, u"td"), u"b");
        return table;
    }

    TDomImplementation FImpl;
    // Tests build their source under FRoot unless they make a document of their own.
    TdomDocument* FDoc = FImpl.createDocument(u"body");
    TdomElement* FRoot = FDoc->documentElement();
};

// One expectation for IndentAndWrite: the node that build returns, copied with unit, list and
// depth, must write exactly as written.
struct LayoutCase {
    const char* name;
    // Builds the source under root and returns the node to copy.
    std::function<const TdomNode*(TdomDocument&, TdomElement&)> build;
    std::u16string unit;
    // Comma-separated element names, as in "tr,li"; the cases expect each listed element to be
    // written on one line with its content.
    std::u16string list;
    int depth;
    std::string written;
};

// Returns the whole root, so the written output of a case that uses it begins with "<body>".
const TdomNode* Root(TdomDocument&, TdomElement& root) {
    return &root;
}

const LayoutCase kLayoutCases[] = {
    {"EmptyCaptionStaysOnOneLine",
     [](TdomDocument& d, TdomElement& root) {
         // An element whose only child is an empty text still opens and closes on one line.
         AddText(d, *AddElement(d, *AddElement(d, root, u"table"), u"caption"), u"");
         return Root(d, root);
     },
     u"\t", u"tr", 0, "<body>\n\t<table>\n\t\t<caption></caption>\n\t</table>\n</body>\n"},
    {"NameThatIsASubstringOfAListEntryIsKeptWhole",
     [](TdomDocument& d, TdomElement& root) {
         // r has two element children, yet the expected output keeps it on one line, while the
         // prefix "t" below is laid out across lines.
         TdomElement* r = AddElement(d, root, u"r");
         AddElement(d, *r, u"x");
         AddElement(d, *r, u"y");
         return Root(d, root);
     },
     u"\t", u"tr", 0, "<body>\n\t<r><x></x><y></y></r>\n</body>\n"},
    {"PrefixOfAListEntryIsLaidOut",
     [](TdomDocument& d, TdomElement& root) {
         AddElement(d, *AddElement(d, root, u"t"), u"x");
         return Root(d, root);
     },
     u"\t", u"tr", 0, "<body>\n\t<t>\n\t\t<x>\n\t\t</x>\n\t</t>\n</body>\n"},
    {"SeveralNamesInTheList",
     [](TdomDocument& d, TdomElement& root) {
         // li is listed, so it and its child a stay on one line, while ul is laid out with one
         // space per level.
         AddElement(d, *AddElement(d, *AddElement(d, root, u"ul"), u"li"), u"a");
         return Root(d, root);
     },
     u" ", u"tr,li", 0, "<body>\n <ul>\n  <li><a></a></li>\n </ul>\n</body>\n"},
    {"AttributesOfAnEmptyLaidOutElement",
     [](TdomDocument& d, TdomElement& root) {
         // A laid-out element with attributes but no children still gets its closing tag on the
         // next line, and its attributes are written in the order they were set.
         TdomElement* table = AddElement(d, root, u"table");
         table->setAttribute(u"summary", u"s");
         table->setAttribute(u"id", u"t");
         return Root(d, root);
     },
     u"\t", u"tr", 0, "<body>\n\t<table summary=\"s\" id=\"t\">\n\t</table>\n</body>\n"},
    {"OnlyTextChildKeepsElementWhole",
     [](TdomDocument& d, TdomElement& root) {
         TdomElement* p = AddElement(d, root, u"p");
         p->setAttribute(u"class", u"c");
         // The writer escapes "<" as "&lt;" inside the element that is kept whole.
         AddText(d, *p, u"a < b");
         return Root(d, root);
     },
     u"\t", u"tr", 0, "<body>\n\t<p class=\"c\">a &lt; b</p>\n</body>\n"},
    {"MixedContentPutsEachTextOnItsOwnLine",
     [](TdomDocument& d, TdomElement& root) {
         TdomElement* p = AddElement(d, root, u"p");
         AddText(d, *p, u"a");
         AddText(d, *AddElement(d, *p, u"em"), u"b");
         // The trailing empty text still gets a line of its own that holds only its margin, the
         // "\t\t\n" in written.
         AddText(d, *p, u"");
         return Root(d, root);
     },
     u"\t", u"tr", 0, "<body>\n\t<p>\n\t\ta\n\t\t<em>b</em>\n\t\t\n\t</p>\n</body>\n"},
    {"SingleElementChildIsLaidOut",
     [](TdomDocument& d, TdomElement& root) {
         AddElement(d, *AddElement(d, root, u"div"), u"span");
         return Root(d, root);
     },
     u"\t", u"tr", 0, "<body>\n\t<div>\n\t\t<span>\n\t\t</span>\n\t</div>\n</body>\n"},
    {"TextCopiedDirectlyAtDepth",
     [](TdomDocument& d, TdomElement& root) { return AddText(d, root, u"x<"); }, u"\t", u"tr", 2,
     "\t\tx&lt;\n"},
    {"InlineElementCopiedDirectlyAtDepth",
     [](TdomDocument& d, TdomElement& root) {
         // A listed element copied directly is written on one line after the margin, followed by a
         // line feed.
         TdomElement* tr = AddElement(d, root, u"tr");
         AddText(d, *AddElement(d, *tr, u"td"), u"a");
         return tr;
     },
     u"  ", u"tr", 3, "      <tr><td>a</td></tr>\n"},
    {"LaidOutElementAtDepth",
     [](TdomDocument& d, TdomElement& root) {
         // With unit "-" and depth 1, tbody's margin is one dash and its child tr gets two.
         TdomElement* tbody = AddElement(d, root, u"tbody");
         AddElement(d, *tbody, u"tr");
         return tbody;
     },
     u"-", u"tr", 1, "-<tbody>\n--<tr></tr>\n-</tbody>\n"},
};

}  // namespace

TEST_F(XdomUtilTest, LaysOutTheTableExample) {
    ExampleTable();
    const std::string source = WriteToString(*FRoot);

    TdomDocument* target = FImpl.createDocument(u"body");
    TdomElement* targetRoot = target->documentElement();
    IndentedCopy(*target, *FRoot, *targetRoot, 0, u"\t", u"tr");

    // The target root gets three children: the margin text, which is empty at depth 0, the copied
    // body, and a closing line feed.
    ASSERT_EQ(targetRoot->childNodes().length(), 3u);
    EXPECT_EQ(targetRoot->childNodes().item(0)->asText()->data(), u"");
    EXPECT_EQ(targetRoot->childNodes().item(1)->nodeName(), u"body");
    EXPECT_EQ(targetRoot->childNodes().item(2)->asText()->data(), u"\n");
    EXPECT_EQ(WriteChildren(*targetRoot),
              "<body>\n"
              "\t<table>\n"
              "\t\t<tbody>\n"
              "\t\t\t<tr><td>a</td><td>b</td></tr>\n"
              "\t\t</tbody>\n"
              "\t</table>\n"
              "</body>\n");
    // Copying must leave the source unchanged.
    EXPECT_EQ(WriteToString(*FRoot), source);
}

TEST_F(XdomUtilTest, IndentUnitSetsTheMarginOnly) {
    ExampleTable();
    // An empty unit still breaks lines but indents nothing.
    EXPECT_EQ(IndentAndWrite(*FRoot, u""),
              "<body>\n<table>\n<tbody>\n<tr><td>a</td><td>b</td></tr>\n</tbody>\n</table>\n"
              "</body>\n");
    EXPECT_EQ(IndentAndWrite(*FRoot, u"  "),
              "<body>\n  <table>\n    <tbody>\n      <tr><td>a</td><td>b</td></tr>\n"
              "    </tbody>\n  </table>\n</body>\n");
}

TEST_F(XdomUtilTest, LaysOutByNameAndContent) {
    for (const LayoutCase& c : kLayoutCases) {
        // Names the failing case in the assertion message.
        SCOPED_TRACE(c.name);
        TdomDocument* source = FImpl.createDocument(u"body");
        const TdomNode* node = c.build(*source, *source->documentElement());
        EXPECT_EQ(IndentAndWrite(*node, c.unit, c.list, c.depth), c.written);
    }
}

namespace {

// A random tree of elements, attributes and texts without line feeds or tabs.
void GrowRandomTree(std::mt19937& random, TdomDocument& doc, TdomElement& parent, int depth) {
    static const char16_t* const kNames[] = {u"tr", u"td", u"r", u"p", u"table", u"em", u"x"};
    // No text contains "\n" or "\t", so any character that Without removes below came from layout;
    // the texts still include markup characters, non-ASCII letters, a space and a carriage return.
    static const char16_t* const kTexts[] = {u"", u"a", u"<&>", u"\u8868\u793A", u" ", u"\r"};
    // Growth stops at depth 5, and each element has 0 to 4 children.
    const int children = depth >= 5 ? 0 : static_cast<int>(random() % 5);
    for (int i = 0; i < children; ++i) {
        // About one child in three is a text; about one element in four gets an id attribute.
        if (random() % 3 == 0) {
            AddText(doc, parent, kTexts[random() % std::size(kTexts)]);
            continue;
        }
        TdomElement* child = AddElement(doc, parent, kNames[random() % std::size(kNames)]);
        if (random() % 4 == 0) {
            child->setAttribute(u"id", kTexts[random() % std::size(kTexts)]);
        }
        GrowRandomTree(random, doc, *child, depth + 1);
    }
}

std::string Without(std::string text, std::string_view characters) {
    // Erase-remove idiom: Without("<a>\n\t</a>", "\n\t") gives "<a></a>".
    text.erase(std::remove_if(text.begin(), text.end(),
                              [&](char c) { return characters.find(c) != std::string_view::npos; }),
               text.end());
    return text;
}

}  // namespace

// The copy adds nothing but layout: without its line feeds and indentation it writes exactly
// as the source does.
TEST_F(XdomUtilTest, CopyWithoutLayoutWritesLikeTheSource) {
    // A fixed seed makes every run produce the same trees, and SCOPED_TRACE names the round that
    // fails.
    std::mt19937 random(2024);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        TdomDocument* source = FImpl.createDocument(u"body");
        GrowRandomTree(random, *source, *source->documentElement(), 0);
        const std::string direct = WriteToString(*source->documentElement());
        const std::string flat = IndentAndWrite(*source->documentElement(), u"");
        const std::string tabbed = IndentAndWrite(*source->documentElement(), u"\t");
        ASSERT_EQ(Without(flat, "\n"), direct);
        ASSERT_EQ(Without(tabbed, "\n\t"), direct);
        // Even the flat copy ends with a line feed, the one written after the copied root.
        ASSERT_EQ(flat.back(), '\n');
        // Each round's source document is released before the next one is grown.
        FImpl.releaseDocument(source);
    }
}
