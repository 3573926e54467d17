// Markup made to hurt, and markup that is merely unlucky: an encoding mentioned in a cell,
// nesting and attributes past the reader's limits, entities declared to multiply.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "MarkupLimits.h"
#include "MarkupOutput.h"
#include "MarkupParser.h"
#include "TableDocument.h"

namespace {

std::string Repeat(std::string_view piece, std::size_t count) {
    std::string out;
    out.reserve(piece.size() * count);
    for (std::size_t k = 0; k < count; ++k) {
        out += piece;
    }
    return out;
}

}  // namespace

// A cell that mentions a charset decides nothing: the table's own markup reads back as written.
TEST(HostileMarkup, OnlyARealDeclarationDecidesTheEncoding) {
    for (const char* mention : {"charset=sjis", "charset=windows-1252", "<meta charset=sjis>",
                                "content=\"text/html; charset=shift_jis\""}) {
        SCOPED_TRACE(mention);
        TTableDocument table;
        table.LoadTableText({std::string("表,") + mention}, TDelimiterKind::dkComma);
        const std::string markup = TMarkupWriter().MarkupBytes(table, TOutputPreferences());
        const TMarkupReadResult read = ReadMarkup(markup, " ");
        ASSERT_EQ(read.Content.Rows.size(), 1u);
        EXPECT_EQ(read.Content.Rows[0].Texts[0], "表");
        EXPECT_EQ(read.Content.Rows[0].Texts[1], mention);
    }
    // A real declaration still decides: a meta element in the head, and the XML declaration.
    const std::string sjis = "\x95\x5c";  // 表 in Shift_JIS
    const struct {
        const char* name;
        std::string page;
    } declared[] = {
        {"meta charset", "<html><head><meta charset=\"Shift_JIS\"></head><body><table><tr><td>" +
                             sjis + "</td></tr></table></body></html>"},
        {"http-equiv",
         "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=shift_jis\">"
         "</head><body><table><tr><td>" +
             sjis + "</td></tr></table></body></html>"},
        {"xml declaration", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><body><table><tr><td>" +
                                sjis + "</td></tr></table></body>"},
        {"meta in a comment is none",
         "<!-- <meta charset=\"Shift_JIS\"> --><table><tr><td>\xe8\xa1\xa8</td></tr></table>"},
    };
    for (const auto& d : declared) {
        SCOPED_TRACE(d.name);
        const TMarkupReadResult read = ReadMarkup(d.page, " ");
        ASSERT_EQ(read.Content.Rows.size(), 1u);
        EXPECT_EQ(read.Content.Rows[0].Texts[0], "表");
    }
}

// The limits as a table of cases at and just past each: refused before any tree is built, with
// the message saying what.
TEST(HostileMarkup, NestingAndAttributesPastTheLimitsAreRefused) {
    const std::size_t depth = kMaxMarkupNesting;
    const std::string attributes = Repeat(" a=\"1\"", kMaxMarkupAttributes);
    const struct {
        const char* name;
        std::string markup;
        const char* refusal;  // nullptr: read
    } cases[] = {
        {"divs at the limit", "<table><tr><td>x</td></tr></table>" + Repeat("<div>", depth - 0),
         nullptr},
        {"divs past it", Repeat("<div>", depth + 1) + "<table></table>", "入れ子"},
        {"tables at the limit",
         Repeat("<table><tr><td>", depth / 3) + Repeat("</td></tr></table>", depth / 3), nullptr},
        {"tables past it", Repeat("<table><tr><td>", depth / 3 + 1), "入れ子"},
        {"attributes at the limit", "<table><tr><td" + attributes + ">x</td></tr></table>",
         nullptr},
        {"attributes past it", "<table><tr><td" + attributes + " b=\"2\">x</td></tr></table>",
         "属性"},
        // Cells, rows and groups that are never closed close each other, as in a browser.
        {"a large table with no end tags",
         "<table>" + Repeat("<tbody><tr><td>a<td>b<tr><td>c<th>d", 100), nullptr},
        {"a list with no end tags", "<table><tr><td>x</table><ul>" + Repeat("<li><p>a", 3000),
         nullptr},
        // Tags are counted whatever their case: the names, the end tags that close, the end
        // of raw text.
        {"attributes past it in capitals",
         "<TABLE><TR><TD" + attributes + " B=\"2\">x</TD></TR></TABLE>", "属性"},
        {"divs closed in capitals", "<table></table>" + Repeat("<DIV></div><div></DIV>", depth),
         nullptr},
        {"divs in a script ended in capitals",
         "<table></table><script>" + Repeat("<div>", depth + 1) + "</SCRIPT>", nullptr},
        {"divs after a script ended in capitals",
         "<table></table><Script></sCRIPT>" + Repeat("<div>", depth + 1), "入れ子"},
        {"divs after a prefixed script's end", "<table></table><x:STYLE></Style>" +
                                                   Repeat("<div>", depth + 1),
         "入れ子"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.refusal) {
            try {
                ReadMarkup(c.markup, " ");
                ADD_FAILURE() << "read";
            } catch (const EMarkupLimit& e) {
                EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
            }
        } else {
            EXPECT_NO_THROW(ReadMarkup(c.markup, " "));
        }
    }
}

// 70,000 nested tables would overflow the stack of the HTML parser's free, and a hundred
// thousand attributes would take minutes: both are refused before any tree is built.
TEST(HostileMarkup, HugeAttacksAreRefused) {
    EXPECT_THROW(ReadMarkup(Repeat("<table><tr><td>", 70000), " "), EMarkupLimit);
    EXPECT_THROW(ReadMarkup(Repeat("<div>", 100000), " "), EMarkupLimit);
    EXPECT_THROW(ReadMarkup("<table><tr><td" + Repeat(" a=\"1\"", 100000) + ">", " "),
                 EMarkupLimit);
}

// Entities a document declares itself are not expanded: a few kilobytes never become
// gigabytes. They stay as text.
TEST(HostileMarkup, DeclaredEntitiesAreNotExpanded) {
    std::string doctype = "<!DOCTYPE body [\n<!ENTITY a \"aaaaaaaaaa\">\n";
    char previous = 'a';
    for (char name = 'b'; name <= 'j'; ++name, ++previous) {
        doctype += std::string("<!ENTITY ") + name + " \"" +
                   Repeat(std::string("&") + previous + ";", 10) + "\">\n";
    }
    doctype += "]>\n";
    const std::string page = doctype + "<body><table><tr><td title=\"&j;\">&j;</td></tr></table></body>";
    const TMarkupReadResult read = ReadMarkup(page, " ");
    ASSERT_EQ(read.Content.Rows.size(), 1u);
    const std::string& text = read.Content.Rows[0].Texts[0];
    EXPECT_LT(text.size(), page.size());
    for (const std::string& line : read.Content.Rows[0].Cells[0].Attributes()) {
        EXPECT_LT(line.size(), page.size());
    }
    ASSERT_FALSE(read.LeftOut.empty());
    EXPECT_NE(read.LeftOut.front().What.find("実体"), std::string::npos);
}

// Found by the fuzzer: bare rows with no end tag ran the wrapping one byte past the text.
TEST(HostileMarkup, BareRowsWithoutAnEndTagAreWrapped) {
    const TMarkupReadResult read = ReadMarkup("<body><tablex<tr><td>a", " ");
    ASSERT_EQ(read.Content.Rows.size(), 1u);
    EXPECT_EQ(read.Content.Rows[0].Texts[0], "a");
}

// Bytes given up to the reader read as bytes lent to it, whatever their encoding: UTF-8 taken
// as it stands and every other kind decoded.
TEST(HostileMarkup, BytesGivenUpReadAsBytesLent) {
    const std::string table = "<table><tr><td>表</td><td>a&amp;b</td></tr></table>";
    const std::string sjis = "<table><tr><td>\x95\x5c</td></tr></table>";
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"utf-8", table},
        {"utf-8 with a mark", "\xEF\xBB\xBF" + table},
        {"two marks", "\xEF\xBB\xBF\xEF\xBB\xBF" + table},
        {"a zero byte in a cell", "<table><tr><td>a" + std::string(1, '\0') + "b</td></tr></table>"},
        {"shift_jis undeclared", sjis},
        {"shift_jis declared though valid utf-8",
         "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><body>" + table + "</body>"},
        {"utf-8 declared", "<html><head><meta charset=\"utf-8\"></head><body>" + table +
                               "</body></html>"},
        {"utf-16 with its mark", std::string("\xFF\xFE<\0t\0a\0b\0l\0e\0>\0<\0t\0d\0>\0x\0", 26)},
        {"latin-1 declared",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><body><table><tr><td>\xE9</td></tr>"
         "</table></body>"},
        {"declared entities", "<!DOCTYPE body [<!ENTITY a \"x\">]><body>" + table + "</body>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TMarkupReadResult lent = ReadMarkup(c.bytes, " ");
        const TMarkupReadResult given = ReadOwnedMarkup(c.bytes, {" "});
        ASSERT_EQ(given.Content.Rows.size(), lent.Content.Rows.size());
        for (std::size_t r = 0; r < lent.Content.Rows.size(); ++r) {
            EXPECT_EQ(given.Content.Rows[r].Texts, lent.Content.Rows[r].Texts);
            EXPECT_EQ(given.Content.Rows[r].Kind, lent.Content.Rows[r].Kind);
        }
        EXPECT_EQ(given.LeftOut, lent.LeftOut);
        EXPECT_EQ(given.HasTable, lent.HasTable);
    }
}

// Control characters travel through the parsers as stand-ins and are put back once per text:
// a cell full of them reads back whole (and in time linear in the cell), and characters that
// merely resemble a stand-in stay as they were.
TEST(HostileMarkup, CellsFullOfControlCharactersReadBack) {
    const std::string kPrivate = "\xEE\x80\x85";   // U+E005, a stand-in of the first block
    const std::string kNearby = "\xEE\x81\x80";    // U+E040, beside it
    const struct {
        const char* name;
        std::string text;
    } kCases[] = {
        {"eight hundred thousand", Repeat("\x01", 800'000)},
        // (a form feed is white space to HTML, which a cell collapses to a blank)
        {"control characters of every kind", Repeat("a\x01\x02\x08\x0B\x0E\x1B\x1Fz", 1'000)},
        {"the first block in use", kPrivate + "\x01" + kPrivate + Repeat("\x1B", 1000)},
        {"a private character of another block", kNearby + "\x07" + kNearby + "\x1F"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        for (const std::string& page :
             {"<table><tr><td>" + c.text + "</td></tr></table>",
              "<body><table><tbody><tr><td>" + c.text + "</td></tr></tbody></table></body>"}) {
            const TMarkupReadResult read = ReadMarkup(page, " ");
            ASSERT_EQ(read.Content.Rows.size(), 1u);
            const std::string& text = read.Content.Rows[0].Texts[0];
            const auto differ = std::mismatch(text.begin(), text.end(), c.text.begin(), c.text.end());
            EXPECT_TRUE(differ.first == text.end() && differ.second == c.text.end())
                << "at " << differ.first - text.begin() << ": " << int(*differ.first) << " for "
                << int(*differ.second);
        }
    }
}

// libxml2 tells some failures on standard error whatever its options say, quoting the text:
// a text node past its limit, full of escape sequences, leaves standard error untouched, and
// the table is still read (from the HTML parser's tree).
TEST(HostileMarkup, TheXmlParserSaysNothingOnStandardError) {
    const std::string text = Repeat("\x1b]0;owned\x07", 1'000'000);  // 12 MB in one text node
    char path[] = "/tmp/quillet-stderr-XXXXXX";
    const int capture = ::mkstemp(path);
    ASSERT_GE(capture, 0);
    ::unlink(path);
    std::fflush(stderr);
    const int saved = ::dup(2);
    ::dup2(capture, 2);
    std::size_t rows = 0;
    std::string cell;
    for (const std::string& page :
         {"<body><table><tbody><tr><td>" + text + "</td></tr></tbody></table></body>",
          "<?xml version=\"1.0\"?><table><tr><td>" + text + "</td></tr></table>"}) {
        const TMarkupReadResult read = ReadMarkup(page, " ");
        rows += read.Content.Rows.size();
        cell = read.Content.Rows.empty() ? std::string() : read.Content.Rows[0].Texts[0];
    }
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    const off_t written = ::lseek(capture, 0, SEEK_END);
    ::close(capture);
    EXPECT_EQ(written, 0);
    EXPECT_EQ(rows, 2u);
    EXPECT_TRUE(cell == text);
}
