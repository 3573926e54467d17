/*
 * Builds small ODS books from XML fragments, writes them as zip files and reads them back through
 * the sheet reader. It checks the shown text, how repeated rows and columns expand, spans, hidden
 * parts, header rows, the active table and the size ceiling. Table and Cell wrap caller-given XML;
 * OdsParts and WriteZip turn it into a file path, which ReadSheetOf or TSheetBook then reads. Each
 * test compares the texts grid and, where it matters, cell attributes, row kinds or left-out
 * notes.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "BookFiles.h"
#include "Errors.h"
#include "SheetTestSupport.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using TRows = std::vector<std::vector<std::string>>;

namespace {

// Wraps already-built row XML in a named table element; name is pasted in unescaped, so it must
// not hold quotes or ampersands.
std::string Table(const std::string& name, const std::string& rows) {
    return "<table:table table:name=\"" + name + "\">" + rows + "</table:table>";
}

// attributes is pasted straight after the element name, so a non-empty value must begin with a
// space, as every caller's does.
std::string Cell(const std::string& paragraphs, const std::string& attributes = {}) {
    return "<table:table-cell" + attributes + ">" + paragraphs + "</table:table-cell>";
}

}  // namespace

// The shown text: paragraphs as lines, runs of spaces, tabs, line breaks, links and spans; a
// note on the cell is no part of it.
TEST(OdsReader, ReadsTheShownText) {
    const std::string row =
        "<table:table-row>" + Cell("<text:p>一行目</text:p><text:p>二行目</text:p>") +
        Cell("<text:p>a<text:s text:c=\"3\"/>b<text:tab/>c<text:line-break/>d</text:p>") +
        Cell(
            "<text:p><text:a xlink:href=\"https://example.com/\">例</text:a>と"
            "<text:span>強調</text:span></text:p>") +
        Cell("<office:annotation><text:p>メモ</text:p></office:annotation><text:p>本文</text:p>") +
        "</table:table-row>";
    const std::string path = WriteZip("text.ods", OdsParts(Table("S", row)));
    const TTableContent content = ReadSheetOf(path).Content;
    // Paragraphs join with a newline, text:s with c=3 gives three spaces, text:tab a tab and
    // text:line-break a newline; the annotation's paragraph is dropped, leaving only the body
    // text.
    EXPECT_EQ(Texts(content), (TRows{{"一行目\n二行目", "a   b\tc\nd", "例と強調", "本文"}}));
    // The link's target stays on the third cell even though its text is joined with the span's
    // text.
    EXPECT_EQ(content.Rows[0].Cells[2].Href(), "https://example.com/");
}

// Repeated rows and columns: empty ones past the used range never become cells, however many
// the file says there are; a repeated row with text is as many rows.
TEST(OdsReader, RepeatsBecomeCellsOnlyWhereTheyShowSomething) {
    // Trace: the first block gives two rows of x and an empty cell, the three all-empty rows stay
    // because a row with text follows them, and the last huge block adds nothing because no text
    // comes after it.
    const std::string rows =
        "<table:table-column table:number-columns-repeated=\"16384\"/>"
        "<table:table-row table:number-rows-repeated=\"2\">" +
        Cell("<text:p>x</text:p>") +
        "<table:table-cell table:number-columns-repeated=\"16383\"/></table:table-row>"
        "<table:table-row table:number-rows-repeated=\"3\"><table:table-cell "
        "table:number-columns-repeated=\"16384\"/></table:table-row>"
        "<table:table-row>" +
        Cell("<text:p>y</text:p>", " table:number-columns-repeated=\"2\"") +
        "<table:table-cell table:number-columns-repeated=\"16382\"/></table:table-row>"
        "<table:table-row table:number-rows-repeated=\"1048570\"><table:table-cell "
        "table:number-columns-repeated=\"16384\"/></table:table-row>";
    const std::string path = WriteZip("repeats.ods", OdsParts(Table("S", rows)));
    // The width is two columns because y, repeated twice, is the rightmost shown text; the x rows
    // are padded with an empty cell to that width.
    EXPECT_EQ(Texts(ReadSheetOf(path).Content),
              (TRows{{"x", ""}, {"x", ""}, {"", ""}, {"", ""}, {"", ""}, {"y", "y"}}));
}

// Spanned cells are spans; hidden rows and columns are left out; header rows are the head.
TEST(OdsReader, SpansHiddenRowsAndHeaderRows) {
    // Four columns are declared and the second is collapsed; the head cell spans three columns,
    // the next two positions are covered and h sits in the fourth.
    const std::string rows =
        "<table:table-column/><table:table-column table:visibility=\"collapse\"/>"
        "<table:table-column table:number-columns-repeated=\"2\"/>"
        "<table:table-header-rows><table:table-row>" +
        Cell("<text:p>見出し</text:p>",
             " table:number-columns-spanned=\"3\" table:number-rows-spanned=\"1\"") +
        "<table:covered-table-cell table:number-columns-repeated=\"2\"/>" +
        Cell("<text:p>h</text:p>") +
        "</table:table-row></table:table-header-rows>"
        "<table:table-row table:visibility=\"collapse\">" +
        Cell("<text:p>隠れ</text:p>") +
        "</table:table-row>"
        "<table:table-row>" +
        Cell("<text:p>a</text:p>") + Cell("<text:p>b</text:p>") + Cell("<text:p>c</text:p>") +
        Cell("<text:p>d</text:p>") + "</table:table-row>";
    const std::string path = WriteZip("spans.ods", OdsParts(Table("S", rows)));
    const TSheetReadResult read = ReadSheetOf(path);
    // With column two hidden, the three-column span covers two visible columns, so one arrow cell
    // follows the head text; in the body, b sits in the hidden column and is dropped.
    EXPECT_EQ(Texts(read.Content), (TRows{{"見出し", "→", "h"}, {"a", "c", "d"}}));
    // The head cell gets scope=col before its span attribute.
    EXPECT_THAT(Attributes(read.Content, 0, 0), ElementsAre("scope=col", "colspan=2"));
    EXPECT_EQ(read.Content.Rows[0].Kind, TRowKind::rkThead);
    EXPECT_EQ(read.Content.Rows[1].Kind, TRowKind::rkTbody);
    // The collapsed body row is dropped and counted in the left-out message, and so is the
    // collapsed column.
    EXPECT_THAT(SheetLeftOutMessage(read), HasSubstr("非表示の行 1 行"));
    EXPECT_THAT(SheetLeftOutMessage(read), HasSubstr("非表示の列 1 列"));
}

TEST(OdsReader, TheActiveTableIsTheDefault) {
    const std::string tables =
        Table("一", "<table:table-row>" + Cell("<text:p>1</text:p>") + "</table:table-row>") +
        Table("二", "<table:table-row>" + Cell("<text:p>2</text:p>") + "</table:table-row>");
    // The second argument to OdsParts names the active table, here the second one, so its index is
    // 1.
    const std::string path = WriteZip("two.ods", OdsParts(tables, "二"));
    TSheetBook book(ReadFileBytes(path), path);
    EXPECT_EQ(book.SheetNames(), (std::vector<std::string>{"一", "二"}));
    EXPECT_EQ(book.ActiveSheet(), 1);
    EXPECT_EQ(book.Read(book.ActiveSheet()).Content.Rows[0].Texts[0], "2");
    EXPECT_EQ(book.ReadActive().Content.Rows[0].Texts[0], "2");
    // Without settings the first table is the active one.
    const std::string plain = WriteZip("plain.ods", OdsParts(tables));
    // Without that name the book falls back to the first table, whose text is 1.
    EXPECT_EQ(TSheetBook(ReadFileBytes(plain), plain).ReadActive().Content.Rows[0].Texts[0], "1");
}

// A million repeated rows that show something are refused at the ceiling, not held.
TEST(OdsReader, RefusesRepeatedTextPastTheCeiling) {
    // A million rows of a hundred shown cells each; reading must throw ETableTooLarge instead of
    // building them.
    const std::string rows = "<table:table-row table:number-rows-repeated=\"1000000\">" +
                             Cell("<text:p>x</text:p>", " table:number-columns-repeated=\"100\"") +
                             "</table:table-row>";
    const std::string path = WriteZip("million.ods", OdsParts(Table("S", rows)));
    EXPECT_THROW(ReadSheetOf(path), ETableTooLarge);
}
