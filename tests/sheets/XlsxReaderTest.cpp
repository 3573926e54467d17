/*
 * Builds xlsx books, either with libxlsxwriter through TTestXlsx or from raw XML parts through
 * XlsxParts and WriteZip, then reads them through the sheet reader. It checks values shown through
 * their number formats, merged areas as spans and covered cells, frozen panes and table parts as
 * header rows, kept and dropped links, hidden rows and columns, sheet choice, parts other writers
 * produce and the size ceiling. Each test saves its book first, because ReadSheetOf reads from a
 * path. What the reader leaves out is checked through LeftOut or SheetLeftOutMessage.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "BookFiles.h"
#include "Errors.h"
#include "SheetErrors.h"
#include "SheetTestSupport.h"

using ::testing::ElementsAre;
using ::testing::HasSubstr;

using TRows = std::vector<std::vector<std::string>>;

// Every kind of value a cell holds, shown through its format as the spreadsheet shows it.
TEST(XlsxReader, ShowsEachValueThroughItsFormat) {
    // TTestXlsx holds the workbook being written; Sheet adds a named worksheet, and Save writes
    // the file and returns the path to read.
    TTestXlsx book("values.xlsx");
    lxw_worksheet* sheet = book.Sheet("値");
    // Each entry goes to its own row in column A, and its shown text is that row's expected first
    // cell; 0.1 + 0.2 is not exactly 0.3 as a double, yet with no format it must show as 0.3.
    const struct {
        double value;
        lxw_format* format;
        const char* shown;
    } kCells[] = {
        {1234.5, book.NumberFormat("#,##0.00"), "1,234.50"},
        {0.256, book.NumberFormat("0.0%"), "25.6%"},
        {45356, book.NumberFormat("yyyy\"年\"m\"月\"d\"日\""), "2024年3月5日"},
        {45356.5453125, book.NumberFormat("yyyy/m/d hh:mm:ss"), "2024/3/5 13:05:15"},
        {-1234, book.NumberFormat("[$¥-411]#,##0;[Red]\\-[$¥-411]#,##0"), "-¥1,234"},
        {12345, book.NumberFormat("0.00E+00"), "1.23E+04"},
        {45356, book.BuiltInFormat(14), "2024/3/5"},
        {0.1 + 0.2, nullptr, "0.3"},
    };
    // After the loop, row is one past the last kCells entry, so the six cells below go to row
    // through row + 5 in that order.
    lxw_row_t row = 0;
    for (const auto& cell : kCells) {
        worksheet_write_number(sheet, row++, 0, cell.value, cell.format);
    }
    worksheet_write_string(sheet, row, 0, "共有の文字列", nullptr);
    worksheet_write_boolean(sheet, row + 1, 0, 1, nullptr);
    // The expected text is the cached result 2 shown through format 0.00, giving 2.00.
    worksheet_write_formula_num(sheet, row + 2, 0, "=1+1", book.NumberFormat("0.00"), 2);
    worksheet_write_formula_str(sheet, row + 3, 0, "=\"a\"&\"b\"", nullptr, "ab");
    // A null format leaves both runs plain; the reader is expected to join the runs into one text.
    lxw_format* bold = nullptr;
    lxw_rich_string_tuple first = {bold, const_cast<char*>("前半")};
    lxw_rich_string_tuple second = {bold, const_cast<char*>("と後半")};
    // libxlsxwriter takes the runs as a null-terminated array of pointers.
    lxw_rich_string_tuple* runs[] = {&first, &second, nullptr};
    worksheet_write_rich_string(sheet, row + 4, 0, runs, nullptr);
    worksheet_write_string(sheet, row + 5, 0, "一行目\n二行目", nullptr);
    const TSheetReadResult read = ReadSheetOf(book.Save());
    std::vector<std::string> expected;
    for (const auto& cell : kCells) {
        expected.push_back(cell.shown);
    }
    // These follow the numeric rows in the same order as the writes above.
    for (const char* text :
         {"共有の文字列", "TRUE", "2.00", "ab", "前半と後半", "一行目\n二行目"}) {
        expected.push_back(text);
    }
    std::vector<std::string> shown;
    for (const TTableRowContent& r : read.Content.Rows) {
        shown.push_back(r.Texts.at(0));
    }
    EXPECT_EQ(shown, expected);
    // The streamed message, and so front(), is evaluated only when the check fails, which is
    // exactly when LeftOut is not empty.
    EXPECT_TRUE(read.LeftOut.empty()) << read.LeftOut.front();
}

// Merged areas become spans exactly: the anchor keeps the text, the covered cells show arrows.
TEST(XlsxReader, MergedAreasBecomeSpans) {
    TTestXlsx book("merges.xlsx");
    lxw_worksheet* sheet = book.Sheet("結合");
    // Row 0 is merged over columns 0–2; rows 1–2 are merged over columns 0–1.
    worksheet_merge_range(sheet, 0, 0, 0, 2, "横", nullptr);
    worksheet_merge_range(sheet, 1, 0, 2, 1, "四つ", nullptr);
    worksheet_write_string(sheet, 1, 2, "c", nullptr);
    worksheet_write_string(sheet, 2, 2, "d", nullptr);
    const TSheetReadResult read = ReadSheetOf(book.Save());
    // A covered cell below the anchor in its column shows a down arrow, and the other covered
    // cells show a right arrow, as the Cover values checked below agree.
    EXPECT_EQ(Texts(read.Content), (TRows{{"横", "→", "→"}, {"四つ", "→", "c"}, {"↓", "→", "d"}}));
    EXPECT_THAT(Attributes(read.Content, 0, 0), ElementsAre("colspan=3"));
    // colspan comes before rowspan in the anchor's attributes.
    EXPECT_THAT(Attributes(read.Content, 1, 0), ElementsAre("colspan=2", "rowspan=2"));
    EXPECT_EQ(read.Content.Rows[2].Cells[0].Cover, TCellCover::ccAbove);
    EXPECT_EQ(read.Content.Rows[2].Cells[1].Cover, TCellCover::ccLeft);
}

// Frozen rows are the head (th, scope="col"), frozen columns the row headers (scope="row").
TEST(XlsxReader, FrozenPanesGiveHeaderCells) {
    TTestXlsx book("frozen.xlsx");
    lxw_worksheet* sheet = book.Sheet("S");
    const char* const kTexts[3][3] = {{"", "四月", "五月"}, {"東京", "1", "2"}, {"大阪", "3", "4"}};
    for (lxw_row_t r = 0; r < 3; ++r) {
        for (lxw_col_t c = 0; c < 3; ++c) {
            worksheet_write_string(sheet, r, c, kTexts[r][c], nullptr);
        }
    }
    // Freezing one row and one column makes row 0 the head and column 0 the row headers.
    worksheet_freeze_panes(sheet, 1, 1);
    const TTableContent content = ReadSheetOf(book.Save()).Content;
    ASSERT_EQ(content.Rows.size(), 3u);
    EXPECT_EQ(content.Rows[0].Kind, TRowKind::rkThead);
    // Every cell of the head row is a header cell; in the body only column 0 is, so cell (1,1)
    // stays a plain cell.
    EXPECT_TRUE(content.Rows[0].Cells[2].Th);
    EXPECT_THAT(Attributes(content, 0, 2), ElementsAre("scope=col"));
    EXPECT_EQ(content.Rows[1].Kind, TRowKind::rkTbody);
    EXPECT_TRUE(content.Rows[1].Cells[0].Th);
    EXPECT_THAT(Attributes(content, 1, 0), ElementsAre("scope=row"));
    EXPECT_FALSE(content.Rows[1].Cells[1].Th);
}

// An Excel table's header row is the head and its totals row the foot; nothing else is guessed.
TEST(XlsxReader, ATablePartGivesHeadAndFoot) {
    TTestXlsx book("table.xlsx");
    lxw_worksheet* sheet = book.Sheet("S");
    // Zero-initialised, so only the header and total fields set below take effect.
    lxw_table_column name = {};
    name.header = const_cast<char*>("品名");
    name.total_string = const_cast<char*>("合計");
    lxw_table_column price = {};
    price.header = const_cast<char*>("価格");
    price.total_function = LXW_TABLE_FUNCTION_SUM;
    lxw_table_column* columns[] = {&name, &price, nullptr};
    lxw_table_options options = {};
    options.total_row = LXW_TRUE;
    options.columns = columns;
    worksheet_write_string(sheet, 1, 0, "ペン", nullptr);
    worksheet_write_number(sheet, 1, 1, 100, nullptr);
    worksheet_write_string(sheet, 2, 0, "紙", nullptr);
    worksheet_write_number(sheet, 2, 1, 50, nullptr);
    // The table covers rows 0–3 and columns 0–1: row 0 is the header row built from the column
    // headers, rows 1–2 are the data written above and row 3 is the totals row.
    worksheet_add_table(sheet, 0, 0, 3, 1, &options);
    const TTableContent content = ReadSheetOf(book.Save()).Content;
    // Exactly four rows: the header, two data rows and the totals; row 2 is not checked, but
    // nothing else should be guessed as head or foot.
    ASSERT_EQ(content.Rows.size(), 4u);
    EXPECT_EQ(content.Rows[0].Kind, TRowKind::rkThead);
    EXPECT_EQ(content.Rows[0].Texts, (std::vector<std::string>{"品名", "価格"}));
    EXPECT_TRUE(content.Rows[0].Cells[1].Th);
    EXPECT_EQ(content.Rows[1].Kind, TRowKind::rkTbody);
    EXPECT_EQ(content.Rows[3].Kind, TRowKind::rkTfoot);
    EXPECT_EQ(content.Rows[3].Texts[0], "合計");
}

// Outside links are the cells' links; a link to a place in the book is told, not kept.
TEST(XlsxReader, ExternalLinksAreKept) {
    TTestXlsx book("links.xlsx");
    lxw_worksheet* sheet = book.Sheet("S");
    book.Sheet("T");
    // The string written over the URL's cell replaces its shown text, and the test expects the
    // link to stay.
    worksheet_write_url(sheet, 0, 0, "https://example.com/a?b=c", nullptr);
    worksheet_write_string(sheet, 0, 0, "例", nullptr);
    // An internal: link points into sheet T; the reader keeps no href for it and names the target
    // in the left-out message.
    worksheet_write_url(sheet, 1, 0, "internal:T!A1", nullptr);
    const TSheetReadResult read = ReadSheetOf(book.Save(), 0);
    EXPECT_EQ(read.Content.Rows[0].Cells[0].Href(), "https://example.com/a?b=c");
    EXPECT_EQ(read.Content.Rows[0].Texts[0], "例");
    EXPECT_TRUE(read.Content.Rows[1].Cells[0].Href().empty());
    EXPECT_THAT(SheetLeftOutMessage(read), HasSubstr("T!A1"));
}

// Hidden rows and columns are left out and counted; empty rows inside the used range stay, and
// the empty rows and columns around it never become cells.
TEST(XlsxReader, HiddenRowsAndColumnsAreLeftOut) {
    TTestXlsx book("hidden.xlsx");
    lxw_worksheet* sheet = book.Sheet("S");
    // Writes rows 2–6 and columns 1–3 with texts made of the row and column digits, leaving row 4
    // empty inside the range.
    for (lxw_row_t r = 2; r < 7; ++r) {
        for (lxw_col_t c = 1; c < 4; ++c) {
            if (r != 4) {
                worksheet_write_string(sheet, r, c, (std::to_string(r) + std::to_string(c)).c_str(),
                                       nullptr);
            }
        }
    }
    lxw_row_col_options hidden = {};
    hidden.hidden = 1;
    // Hides row 3 and column 2 inside the range, and row 20 far below it.
    worksheet_set_row_opt(sheet, 3, LXW_DEF_ROW_HEIGHT, nullptr, &hidden);
    worksheet_set_column_opt(sheet, 2, 2, LXW_DEF_COL_WIDTH, nullptr, &hidden);
    worksheet_set_row_opt(sheet, 20, LXW_DEF_ROW_HEIGHT, nullptr, &hidden);
    const TSheetReadResult read = ReadSheetOf(book.Save());
    // Trace: rows 2, 4, 5 and 6 remain, and so do columns 1 and 3; the empty row 4 stays as empty
    // cells. Hidden row 20 lies outside the used range, so the note still counts one hidden row.
    EXPECT_EQ(Texts(read.Content), (TRows{{"21", "23"}, {"", ""}, {"51", "53"}, {"61", "63"}}));
    const std::string note = SheetLeftOutMessage(read);
    EXPECT_THAT(note, HasSubstr("非表示の行 1 行"));
    EXPECT_THAT(note, HasSubstr("非表示の列 1 列"));
}

// Several sheets: the active one by default, any by name or number, a missing one named.
TEST(XlsxReader, ChoosesSheetsByNameOrNumber) {
    TTestXlsx book("sheets.xlsx");
    lxw_worksheet* first = book.Sheet("一枚目");
    lxw_worksheet* second = book.Sheet("二枚目");
    worksheet_write_string(first, 0, 0, "a", nullptr);
    worksheet_write_string(second, 0, 0, "b", nullptr);
    worksheet_write_string(second, 1, 2, "c", nullptr);
    // Makes the second sheet active, so ActiveSheet returns 1.
    worksheet_activate(second);
    const std::string path = book.Save();
    TSheetBook sheets(ReadFileBytes(path), path);
    EXPECT_EQ(sheets.SheetNames(), (std::vector<std::string>{"一枚目", "二枚目"}));
    EXPECT_EQ(sheets.ActiveSheet(), 1);
    EXPECT_EQ(sheets.FindSheet("一枚目"), 0);
    // No sheet is named 2, so the string is taken as a 1-based sheet number and gives index 1.
    EXPECT_EQ(sheets.FindSheet("2"), 1);
    const std::vector<TSheetInfo> infos = sheets.Sheets();
    // Sizes follow the used range: cells at (0,0) and (1,2) make 2 rows by 3 columns.
    EXPECT_EQ(infos[1].Rows, 2);
    EXPECT_EQ(infos[1].Cols, 3);
    try {
        sheets.FindSheet("三枚目");
        ADD_FAILURE() << "a missing sheet was found";
    } catch (const ESheetError& e) {
        // The message names the missing sheet and also lists the existing ones.
        EXPECT_THAT(e.what(), HasSubstr("「三枚目」がありません"));
        EXPECT_THAT(e.what(), HasSubstr("「二枚目」"));
    }
}

// What libxlsxwriter does not write: the 1904 date system, inline strings, error values,
// phonetic guides, escaped characters, formats the reader cannot apply.
TEST(XlsxReader, ReadsWhatOtherWritersPutIn) {
    // A1 uses style 1 (built-in format 14) with value 0; A4 and A5 index the two shared strings;
    // row 6 uses style 2, the custom format 164.
    const std::string sheet =
        "<sheetData>"
        "<row r=\"1\"><c r=\"A1\" s=\"1\"><v>0</v></c></row>"
        "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>inline</t></is></c></row>"
        "<row r=\"3\"><c r=\"A3\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c></row>"
        "<row r=\"4\"><c r=\"A4\" t=\"s\"><v>0</v></c></row>"
        "<row r=\"5\"><c r=\"A5\" t=\"s\"><v>1</v></c></row>"
        "<row r=\"6\"><c r=\"A6\" s=\"2\"><v>1.5</v></c><c r=\"B6\" s=\"2\"><v>2.5</v></c></row>"
        "</sheetData>";
    const std::string styles =
        "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"# ?/?\"/></numFmts>"
        "<cellXfs count=\"3\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf "
        "numFmtId=\"164\"/></cellXfs>";
    // The first shared string carries a phonetic run that must not be shown. In the second, the
    // expected text shows _x000D_ followed by a newline read as one newline, and _x0009_ read as a
    // tab.
    const std::string shared =
        "<si><r><t>東京</t></r><rPh sb=\"0\" eb=\"2\"><t>トウキョウ</t></rPh></si>"
        "<si><t>a_x000D_\nb_x0009_c</t></si>";
    // date1904 switches the book to the 1904 date system, so serial 0 in A1 shows as that system's
    // first day.
    const std::string path =
        WriteZip("other.xlsx", XlsxParts(sheet, styles, shared, "<workbookPr date1904=\"1\"/>"));
    const TSheetReadResult read = ReadSheetOf(path);
    // Column B is empty in every row but the last, because B6 widens the whole table to two
    // columns.
    EXPECT_EQ(Texts(read.Content), (TRows{{"1904/1/1", ""},
                                          {"inline", ""},
                                          {"#DIV/0!", ""},
                                          {"東京", ""},
                                          {"a\nb\tc", ""},
                                          {"1.5", "2.5"}}));
    // One line for the format, however many cells it stood on.
    ASSERT_EQ(read.LeftOut.size(), 1u);
    // The reader cannot apply the custom format, so both cells show their plain numbers and a
    // single note names the format code.
    EXPECT_THAT(read.LeftOut[0], HasSubstr("# ?/?"));
}

// A sheet past the window's ceiling is refused before its table is built.
TEST(XlsxReader, RefusesASheetPastTheCeiling) {
    // A1 and XFD1048576 stretch the used range over that whole rectangle, which is refused with
    // ETableTooLarge although only two cells hold text.
    const std::string sheet =
        "<sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a</t></is></c></row>"
        "<row r=\"1048576\"><c r=\"XFD1048576\" t=\"inlineStr\"><is><t>z</t></is></c></row>"
        "</sheetData>";
    const std::string path = WriteZip("huge.xlsx", XlsxParts(sheet));
    EXPECT_THROW(ReadSheetOf(path), ETableTooLarge);
}

// A merge reaching from the head into the body is cut at the head's end, and a script link is
// never kept; both are told.
TEST(XlsxReader, SpansStayInTheirRowGroupAndScriptLinksAreDropped) {
    // A relationships part that maps rId9 to an external javascript: target; it is attached to the
    // first sheet below.
    const std::string rels =
        "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/"
        "2006/relationships\"><Relationship Id=\"rId9\" Type=\"http://schemas.openxmlformats.org/"
        "officeDocument/2006/relationships/hyperlink\" Target=\"javascript:alert(1)\" "
        "TargetMode=\"External\"/></Relationships>";
    // Row 1 is frozen, so it is the head. The merge A1:A2 crosses from the head into the body, and
    // A3's hyperlink refers to rId9.
    TZipParts parts = XlsxParts(
        "<sheetViews><sheetView workbookViewId=\"0\"><pane ySplit=\"1\" topLeftCell=\"A2\" "
        "state=\"frozen\"/></sheetView></sheetViews><sheetData>"
        "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>縦</t></is></c>"
        "<c r=\"B1\" t=\"inlineStr\"><is><t>h</t></is></c></row>"
        "<row r=\"2\"><c r=\"B2\" t=\"inlineStr\"><is><t>x</t></is></c></row>"
        "<row r=\"3\"><c r=\"A3\" t=\"inlineStr\"><is><t>y</t></is></c></row></sheetData>"
        "<mergeCells count=\"1\"><mergeCell ref=\"A1:A2\"/></mergeCells>"
        "<hyperlinks><hyperlink ref=\"A3\" r:id=\"rId9\"/></hyperlinks>");
    // The rels part sits beside sheet1.xml so that rId9 resolves for that sheet.
    parts.emplace_back("xl/worksheets/_rels/sheet1.xml.rels", rels);
    const TSheetReadResult read = ReadSheetOf(WriteZip("groups.xlsx", parts));
    // The merge is cut to A1 alone, so A2 is an empty body cell rather than an arrow, and A3 keeps
    // its text without the link.
    EXPECT_EQ(Texts(read.Content), (TRows{{"縦", "h"}, {"", "x"}, {"y", ""}}));
    // Only scope=col remains on A1, with no rowspan.
    EXPECT_THAT(Attributes(read.Content, 0, 0), ElementsAre("scope=col"));
    EXPECT_TRUE(read.Content.Rows[2].Cells[0].Href().empty());
    const std::string note = SheetLeftOutMessage(read);
    EXPECT_THAT(note, HasSubstr("A1:A2"));
    EXPECT_THAT(note, HasSubstr("スクリプトのリンク"));
}
