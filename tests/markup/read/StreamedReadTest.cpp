// Quillet's own markup is read as the push parser meets it, a unit at a time; whatever the
// chunks the bytes come in, the result is what the tree gives. Markup that turns out not to be
// the program's own, or not well-formed, is read from the tree as before.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "DomException.h"
#include "MarkupLimits.h"
#include "MarkupOutput.h"
#include "MarkupParser.h"
#include "RandomTable.h"
#include "TableDocument.h"

namespace {

// Everything a read gives, one line each, so that a difference shows where it is.
std::vector<std::string> Describe(const TMarkupReadResult& read) {
    std::vector<std::string> lines;
    lines.push_back("cols " + std::to_string(read.Content.ColCount) +
                    (read.HasTable ? " table" : " no table"));
    for (const TTableRowContent& row : read.Content.Rows) {
        std::string line = TTableModel::RowCaption(row.Kind, row.ElementName, row.NewGroup);
        for (std::size_t c = 0; c < row.Cells.size(); ++c) {
            const TTableCell& cell = row.Cells[c];
            line += "|" + row.Texts[c] + "{" + (cell.Th ? "th " : "") + (cell.Em ? "em " : "") +
                    cell.Href() + " " + std::to_string(static_cast<int>(cell.Cover));
            for (const std::string& attribute : cell.Attributes()) {
                line += " " + attribute;
            }
            line += "}";
        }
        lines.push_back(line);
    }
    for (const TMarkupLeftOut& item : read.LeftOut) {
        lines.push_back("left out " + std::to_string(item.Table) + "," + std::to_string(item.Row) +
                        "," + std::to_string(item.Col) + ": " + item.What);
    }
    for (const TDroppedCount& count : read.Presentation) {
        lines.push_back("presentation " + count.Name + " " + std::to_string(count.Count));
    }
    for (const TDroppedCount& count : read.Script) {
        lines.push_back("script " + count.Name + " " + std::to_string(count.Count));
    }
    return lines;
}

std::vector<std::string> FromTree(const std::string& text, std::string_view emptyCells) {
    return Describe(ReadParsedMarkup(ParseMarkupText(text), {emptyCells}));
}

// The chunk sizes the stream is fed in: one byte (every event split), an odd size, the
// parser's usual size, and the whole text at once.
const std::size_t kChunks[] = {1, 7, 4096, std::size_t{1} << 30};

// Streams the text in every chunk size; each must be taken as own markup and read as the tree
// reads it.
void ExpectStreamedAsTree(const std::string& text, std::string_view emptyCells = " ") {
    const std::vector<std::string> tree = FromTree(text, emptyCells);
    for (std::size_t chunk : kChunks) {
        SCOPED_TRACE("chunks of " + std::to_string(chunk));
        const std::optional<TMarkupReadResult> streamed =
            StreamOwnMarkupText(text, {emptyCells}, chunk);
        ASSERT_TRUE(streamed.has_value()) << text;
        EXPECT_EQ(Describe(*streamed), tree) << text;
    }
    EXPECT_EQ(Describe(ReadMarkupText(text, {emptyCells})), tree);
}

std::string Page(const std::string& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"ja\">\n"
           "<head><title>表</title><meta name=\"x\" content=\"y\"/></head>\n<body>\n" +
           body + "</body>\n</html>\n";
}

}  // namespace

TEST(StreamedReadTest, RandomTablesReadAsFromTheTreeInAnyChunks) {
    TMarkupWriter writer;
    int streamed = 0;
    for (unsigned seed = 1; seed <= 600; ++seed) {
        TRandomTable random(seed);
        TOutputPreferences preferences;
        TTableDocument original;
        std::string bytes;
        if (!random.Write(writer, original, preferences, bytes)) {
            continue;
        }
        SCOPED_TRACE("seed " + std::to_string(seed));
        ExpectStreamedAsTree(DecodeMarkupText(bytes), preferences.EmptyCells);
        ++streamed;
    }
    EXPECT_GT(streamed, 400);
}

// Own markup in the shapes the writers make and a hand may leave: spans the group ends short
// of, bare rows around empty groups, a table that is only a block element, captions and
// summaries, texts split by comments.
TEST(StreamedReadTest, OwnShapesReadAsFromTheTree) {
    const char* const kBodies[] = {
        // Row spans: past the group's end, to its end (0), overlapping, one row deep.
        "<table><tbody><tr><td rowspan=\"5\">a</td><td>b</td></tr><tr><td>c</td></tr></tbody>"
        "<tbody><tr><td rowspan=\"0\">d</td><td rowspan=\"2\">e</td></tr><tr><td>f</td></tr>"
        "<tr><td colspan=\"2\" rowspan=\"3\">g</td></tr></tbody></table>\n",
        "<table><tr><td rowspan=\"3\">a</td><td rowspan=\"2\" colspan=\"2\">b</td></tr>"
        "<tr><td colspan=\"3\">c</td></tr><tr><td rowspan=\"x2\">d</td><td>e</td></tr>"
        "</table>\n",
        "<table><tr><td rowspan=\"2000\" colspan=\"5000\">a</td></tr><tr><td>b</td></tr>"
        "</table>\n",
        // Bare rows, an empty group between them, feet before bodies.
        "<table>\n<tr><td>a</td></tr>\n<tbody>\n</tbody>\n<tr><td rowspan=\"4\">b</td></tr>"
        "<tfoot><tr><th>f</th></tr></tfoot><tbody><tr><td>c</td></tr></tbody>"
        "<thead><tr><th>h</th></tr></thead></table>\n",
        // A table with nothing of a table is a block element; an empty one too.
        "<table><tbody> </tbody><thead></thead></table>\n<table summary=\"s\"></table>\n"
        "<table></table>\n<p class=\"x\">p</p>\n",
        // Captions and summaries, two tables after each other.
        "<table summary=\"要約\"><caption>一</caption><caption>二</caption>"
        "<tr><td>a</td></tr></table>\n<table><caption>c</caption><tbody><tr><td>b</td></tr>"
        "</tbody></table>\n<table><tr><td>x</td></tr></table>\n",
        // Cell markup, line breaks, texts split by a comment and CDATA, references.
        "<table><tr><td><em><a href=\"a&amp;b\">l&lt;i&#38;nk</a></em></td>"
        "<th abbr=\"&quot;x&quot;\">a<!-- c -->b<![CDATA[<c>]]><br/>d&#x1F600;</th></tr>"
        "</table>\n<h2>見出し<!-- --></h2>\n<br/>\n",
        // Control characters, which the stand-ins carry through the parser.
        "<table summary=\"s\x02\"><tr><td title=\"\x01\">a\x1F"
        "b</td></tr></table>\n",
    };
    for (const char* body : kBodies) {
        ExpectStreamedAsTree(Page(body));
    }
    // A body alone is a whole document too.
    ExpectStreamedAsTree("<body><table><tr><td>a</td></tr></table></body>");
}

// Whatever shows late that a document is not the program's own, or not well-formed, leaves it
// to the tree: the stream gives nothing and the read is the tree's.
TEST(StreamedReadTest, WhatIsNotOwnMarkupIsLeftToTheTree) {
    const std::string rows = "<table><tbody><tr><td>a</td></tr><tr><td>b</td></tr>";
    const std::string kTexts[] = {
        Page(rows + "<tr class=\"x\"><td>c</td></tr></tbody></table>"),  // a row's attribute
        Page(rows + "</tbody></table><p>x<b>y</b></p>"),                 // a block's element
        Page(rows + "</tbody></table><p>unclosed"),                      // not well-formed
        Page(rows + "</tbody><tr><td>&nbsp;</td></tr></table>"),         // an HTML entity
        Page(rows + "</tbody></table>") + "<p>after</p>",                // after the root
        "<html><body>" + rows + "</tbody></table></body></html>",        // no head
        "<!DOCTYPE html [<!ATTLIST td class CDATA \"d\">]>\n<body>" + rows +
            "</tbody></table></body>",         // declarations of its own
        "<table><tr><td>a</td></tr></table>",  // no body around it
    };
    for (const std::string& text : kTexts) {
        SCOPED_TRACE(text);
        for (std::size_t chunk : kChunks) {
            EXPECT_FALSE(StreamOwnMarkupText(text, {" "}, chunk).has_value())
                << "chunks of " << chunk;
        }
        EXPECT_EQ(Describe(ReadMarkupText(text, {" "})), FromTree(text, " "));
    }
}

std::string Nested(const std::string& open, const std::string& inner, const std::string& close,
                   int times) {
    std::string text;
    for (int k = 0; k < times; ++k) {
        text += open;
    }
    text += inner;
    for (int k = 0; k < times; ++k) {
        text += close;
    }
    return text;
}

// Other programs' HTML is read from gumbo's tree a unit at a time: the same as from the copy
// of the whole tree, in every shape the copy is read in, and past the depth where copying stops.
TEST(StreamedReadTest, ForeignHtmlReadsAsFromTheWholeTree) {
    const std::string table = "<table><tr><td>a</td><td>b</td></tr></table>";
    std::vector<std::string> texts = {
        "<html><head><script>x()</script><style>p{}</style></head><body>" + table +
            "</body></html>",
        // A single copied cell, with and without what shows nothing beside it.
        "<body><span style=\"color:red\">cell</span><br><script>y</script> </body>",
        "<body><span>one</span><span>two</span></body>",
        // Tables inside cells, around text, inside other elements, empty, only junk.
        "<table><tr><td>x<table><tr><td>in</td><td>ner</td></tr></table>y</td></tr></table>",
        "<div class=\"wrap\">before<section>" + table + "</section><p>after</p></div>t",
        "<table><colgroup><col></colgroup><script>z</script><div>d</div>text</table>",
        "<table></table><table><thead></thead></table><p onclick=\"f()\">p</p>",
        // Groups in any order, row spans past their group, a spreadsheet's overflow.
        "<table><tfoot><tr><td>f</td></tr></tfoot><tbody><tr><td rowspan=9>a</td><td>b</td>"
        "</tr><tr><td>c</td></tr></tbody><thead><tr><th colspan=3>h</th></tr></thead></table>",
        "<table><tr><td colspan=3 style=\"mso-ignore:colspan\">long</td><td>x</td></tr>"
        "<tr><td class=\"xl65 mine\" bgcolor=red>y</td></tr></table>",
        // A caption with details, two captions, a summary.
        "<table><caption>c<details><summary>表の説明</summary><p>s</p></details></caption>"
        "<caption>second</caption><tr><td>a</td></tr></table>",
        // Bare rows, which are put into a table first; a template; comments.
        "<tr><td>a</td><td>b</td></tr><tr><td>c</td></tr>",
        "<body><template><table><tr><td>t</td></tr></table></template><!-- c -->" + table +
            "</body>",
        // Past the depth where the copy stops: around the table, and the table itself.
        Nested("<div>", table, "</div>", 205),
        Nested("<div>", "<p>deep</p>", "</div>", 198) + table,
        Nested("<span>", table, "</span>", 197),
    };
    for (const char* name : {"calc.html", "fragment.html", "malformed.html", "pandoc.html",
                             "sjis.html", "utf8-meta.html"}) {
        std::ifstream file(std::string(QUILLET_TEST_DATA) + "/markup/" + name, std::ios::binary);
        std::ostringstream bytes;
        bytes << file.rdbuf();
        texts.push_back(DecodeMarkupText(bytes.str()));
    }
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.substr(0, 300));
        for (bool keep : {false, true}) {
            const TMarkupReadOptions options{" ", keep};
            const TParsedMarkup parsed = ParseMarkupText(text);
            EXPECT_EQ(Describe(ReadMarkupText(text, options)),
                      Describe(ReadParsedMarkup(parsed, options)));
        }
    }
}

// The limits are checked on the text before the parser sees any of it.
TEST(StreamedReadTest, LimitsAreRefusedBeforeStreaming) {
    std::string deep = "<html><head/><body>";
    for (std::size_t k = 0; k <= kMaxMarkupNesting; ++k) {
        deep += "<div>";
    }
    std::string wide = "<html><head/><body><table><tr><td";
    for (std::size_t k = 0; k <= kMaxMarkupAttributes; ++k) {
        wide += " a" + std::to_string(k) + "=\"\"";
    }
    wide += ">x</td></tr></table></body></html>";
    for (const std::string& text : {deep, wide}) {
        EXPECT_THROW(StreamOwnMarkupText(text, {" "}, 4096), EMarkupLimit);
        EXPECT_THROW(ReadMarkupText(text, {" "}), EMarkupLimit);
    }
}

// A long text is checked while it streams: a refusal near its end refuses the whole, however
// much of it the stream has read, and a text within the limits reads as from the tree.
TEST(StreamedReadTest, LongTextsAreRefusedAsWholes) {
    std::string rows;
    while (rows.size() < (std::size_t{2} << 20)) {
        rows += "<tr><td>a</td><td>表</td></tr>\n";
    }
    std::string attributes;
    for (std::size_t k = 0; k <= kMaxMarkupAttributes; ++k) {
        attributes += " a" + std::to_string(k) + "=\"\"";
    }
    std::string divs;
    for (std::size_t k = 0; k <= kMaxMarkupNesting; ++k) {
        divs += "<div>";
    }
    const std::string within = Page("<table>\n" + rows + "</table>\n");
    EXPECT_EQ(Describe(ReadMarkupText(within, {" "})), FromTree(within, " "));
    const std::string refused[] = {
        Page("<table>\n" + rows + "<tr><td" + attributes + ">x</td></tr></table>\n"),
        Page("<table>\n" + rows + "</table>\n" + divs),
    };
    for (const std::string& text : refused) {
        EXPECT_THROW(ReadMarkupText(text, {" "}), EMarkupLimit);
    }
}
