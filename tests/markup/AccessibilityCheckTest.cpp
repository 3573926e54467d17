/*
 * Tests CheckAccessibility, which reads a table document's grid and model and returns findings.
 * Each finding has a rule id, a severity, a column, a row and a message. Check loads hand-written
 * rows: each row has a kind such as caption, thead, tbody, summary or block, and cell texts with
 * tag-like markup, where "→" and "↓" stand for cells covered by colspan and rowspan. ExpectRule
 * first checks that kSimple has no finding for the rule under the same HeadersIds setting. It then
 * compares each case's findings for that rule, as "rule@col,row" strings, in the order found.
 * Rules about a whole table or a whole row report column 0.
 */
#include "AccessibilityCheck.h"

#include <gtest/gtest.h>

#include "CellMerging.h"
#include "MarkupTableSupport.h"
#include "RowRoles.h"
#include "TableDocument.h"

namespace {

using enum TRowKind;

// "rule@column,row" for each finding, in the order found.
std::vector<std::string> Places(const std::vector<TFinding>& findings, const std::string& rule) {
    std::vector<std::string> places;
    for (const TFinding& f : findings) {
        // An empty rule keeps every finding.
        if (rule.empty() || f.Rule == rule) {
            places.push_back(f.Rule + "@" + std::to_string(f.Col) + "," + std::to_string(f.Row));
        }
    }
    return places;
}

// A fresh document per call keeps the cases from sharing state. HeadersIds is the only preference
// changed.
std::vector<TFinding> Check(const std::vector<THandRow>& rows, bool headersIds = false) {
    TTableDocument doc;
    LoadHandRows(doc, rows);
    TOutputPreferences preferences;
    preferences.HeadersIds = headersIds;
    return CheckAccessibility(doc.Grid(), doc.Model(), preferences);
}

// A table without a fault: caption, one header row with scope=col.
const std::vector<THandRow> kSimple = {
    {rkCaption, {"<td>Prices"}},
    {rkThead, {"<th scope=col>Item", "<th scope=col>Yen"}},
    {rkTbody, {"<td>Pen", "<td>100"}},
    {rkTbody, {"<td>Ink", "<td>200"}},
};

struct RuleCase {
    const char* Name;
    std::vector<THandRow> Rows;
    std::vector<std::string> Expected;  // findings of the case's rule
};

// Every finding of any rule must carry a message, not only findings of the rule under test.
void ExpectRule(const std::string& rule, const std::vector<RuleCase>& cases,
                bool headersIds = false) {
    SCOPED_TRACE(rule);
    EXPECT_EQ(Places(Check(kSimple, headersIds), rule), std::vector<std::string>());
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<TFinding> findings = Check(c.Rows, headersIds);
        EXPECT_EQ(Places(findings, rule), c.Expected);
        for (const TFinding& f : findings) {
            EXPECT_FALSE(f.Message.empty());
        }
    }
}

}  // namespace

TEST(AccessibilityCheck, SimpleTableHasNoFindings) {
    EXPECT_EQ(Places(Check(kSimple), ""), std::vector<std::string>());
    EXPECT_EQ(Places(Check(kSimple, true), ""), std::vector<std::string>());
}

// A single body row with a td that carries scope gives three findings, in this order:
// caption-missing, no-header, then scope-on-td at column 2, row 1. The last one is compared field
// by field, including its full message.
TEST(AccessibilityCheck, FindingsNameSeverityAndPlace) {
    const std::vector<TFinding> findings = Check({{rkTbody, {"<td>a", "<td scope=col>b"}}});
    ASSERT_EQ(findings.size(), 3u);
    EXPECT_EQ(findings[0].Rule, "caption-missing");
    EXPECT_EQ(SeverityName(findings[0].Severity), "情報");
    EXPECT_EQ(findings[1].Rule, "no-header");
    EXPECT_EQ(SeverityName(findings[1].Severity), "エラー");
    EXPECT_EQ(findings[2], (TFinding{TSeverity::svError, 2, 1,
                                     "td に scope があります。見出しなら「th」をオンに、そうでなけ"
                                     "れば scope を「属性を削除」で消してください。",
                                     "scope-on-td"}));
}

// no-header: a table of only td cells is reported at its first row. A block row starts a new
// table, so the second table is checked alone and reported at row 4. empty-header: a th with no
// text or only spaces, including a full-width space, is reported. missing-scope: one header row
// without scope passes, but an unscoped th is reported when row and column headers both appear, or
// when it sits away from the first row and column.
TEST(AccessibilityCheck, HeaderCells) {
    ExpectRule(
        "no-header",
        {{"OnlyData", {{rkTbody, {"<td>a", "<td>b"}}}, {"no-header@0,1"}},
         {"SecondTableToo",
          {{rkThead, {"<th>A"}}, {rkTbody, {"<td>1"}}, {rkBlock, {"<td>p"}}, {rkTbody, {"<td>2"}}},
          {"no-header@0,4"}}});
    ExpectRule("empty-header",
               {{"EmptyCorner",
                 {{rkThead, {"<th scope=col>", "<th scope=col>A"}}, {rkTbody, {"<td>1", "<td>2"}}},
                 {"empty-header@1,1"}},
                {"BlanksOnly", {{rkThead, {"<th scope=col>　 "}}}, {"empty-header@1,1"}}});
    ExpectRule("missing-scope",
               {{"HeaderRowWithoutScopeIsClear",
                 {{rkThead, {"<th>A", "<th>B"}}, {rkTbody, {"<td>1", "<td>2"}}},
                 {}},
                {"RowAndColumnHeaders",
                 {{rkThead, {"<th scope=col>", "<th>A"}}, {rkTbody, {"<th>R", "<td>1"}}},
                 {"missing-scope@2,1", "missing-scope@1,2"}},
                {"NeitherRowNorColumn",
                 {{rkTbody, {"<td>1", "<td>2"}},
                  {rkTbody, {"<td>3", "<th>odd"}},
                  {rkTbody, {"<td>4", "<td>5"}}},
                 {"missing-scope@2,2"}}});
}

// A header cell that data cells name through headers and its id is tied to them as scope would
// tie it. With 「複雑な表に headers/id を付ける」 on, which the complex-table advice asks for,
// every th of a complex table was still listed as lacking scope.
TEST(AccessibilityCheck, HeadersAndIdsTieHeaderCellsAsScopeDoes) {
    const std::vector<THandRow> complexWithoutScope = {
        {rkThead, {"<th rowspan=2>Region", "<th colspan=2>Sales", "→"}},
        {rkThead, {"↓", "<th>Q1", "<th>Q2"}},
        {rkTbody, {"<th>East", "<td>1", "<td>2"}},
    };
    const std::vector<THandRow> rowAndColumnHeaders = {
        {rkThead, {"<th>", "<th>A"}},
        {rkTbody, {"<th>R", "<td>1"}},
    };
    const std::vector<THandRow> tiedByHand = {
        {rkThead, {"<th id=a>A", "<th id=b>B"}},
        {rkTbody, {"<th id=r>R", "<td headers=b>1"}},
        {rkTbody, {"<th id=s headers=s>S", "<td headers=r>2"}},
    };
    // Without the preference, all five th of the complex table are reported. In TiedByHand, B and
    // R are named by data cells, so only A, named by no cell, and S, named only by its own
    // headers, remain.
    ExpectRule("missing-scope",
               {{"ComplexTable",
                 complexWithoutScope,
                 {"missing-scope@1,1", "missing-scope@2,1", "missing-scope@2,2",
                  "missing-scope@3,2", "missing-scope@1,3"}},
                {"SimpleTable",
                 rowAndColumnHeaders,
                 {"missing-scope@1,1", "missing-scope@2,1", "missing-scope@1,2"}},
                // Only headers naming a header cell of the same table tie it; its own do not.
                {"TiedByHand", tiedByHand, {"missing-scope@1,1", "missing-scope@1,3"}}});
    // The preference gives ids and headers to complex tables only: the header over no data
    // cell is still tied to nothing, and a simple table keeps needing scope.
    ExpectRule("missing-scope",
               {{"ComplexTable", complexWithoutScope, {"missing-scope@1,1"}},
                {"SimpleTable",
                 rowAndColumnHeaders,
                 {"missing-scope@1,1", "missing-scope@2,1", "missing-scope@1,2"}},
                {"TiedByHand", tiedByHand, {"missing-scope@1,1", "missing-scope@1,3"}}},
               true);
    // The same preference also leaves no complex-table finding for this table.
    EXPECT_EQ(Places(Check(complexWithoutScope, true), "complex-table"),
              std::vector<std::string>());
}

// A summary row does not count as a caption. summary-repeats-caption compares the texts and
// reports at the summary row, and summary-obsolete reports every summary row. caption-twice
// reports the second caption. caption-as-cell reports a first row whose single th spans all
// columns, but not the only header of a one-column table.
TEST(AccessibilityCheck, CaptionAndSummary) {
    ExpectRule(
        "caption-missing",
        {{"NoCaption", {{rkThead, {"<th>A"}}, {rkTbody, {"<td>1"}}}, {"caption-missing@0,1"}},
         {"SummaryIsNoCaption",
          {{rkSummary, {"<td>s"}}, {rkThead, {"<th>A"}}},
          {"caption-missing@0,1"}}});
    ExpectRule(
        "summary-repeats-caption",
        {{"Same",
          {{rkSummary, {"<td>Prices"}}, {rkCaption, {"<td>Prices"}}, {rkThead, {"<th>A"}}},
          {"summary-repeats-caption@0,1"}},
         {"Different", {{rkSummary, {"<td>Two columns"}}, {rkCaption, {"<td>Prices"}}}, {}}});
    ExpectRule(
        "summary-obsolete",
        {{"Summary", {{rkCaption, {"<td>C"}}, {rkSummary, {"<td>s"}}}, {"summary-obsolete@0,2"}}});
    ExpectRule("caption-twice",
               {{"CaptionSummaryCaption",
                 {{rkCaption, {"<td>A"}}, {rkSummary, {"<td>s"}}, {rkCaption, {"<td>B"}}},
                 {"caption-twice@0,3"}}});
    ExpectRule("caption-as-cell",
               {{"MergedTitleRow",
                 {{rkTbody, {"<th colspan=2>Prices", "→"}},
                  {rkTbody, {"<th scope=col>A", "<th scope=col>B"}},
                  {rkTbody, {"<td>1", "<td>2"}}},
                 {"caption-as-cell@1,1"}},
                {"OneColumnTable", {{rkThead, {"<th>A"}}, {rkTbody, {"<td>1"}}}, {}}});
}

// Each complex shape is reported at one cell: the rowspan header at (1,2) under the caption row,
// the second row header in a row at (3,1), and a th away from the first row and column at (2,2).
// Turning the preference on, or tying every data cell by hand, clears the rule.
TEST(AccessibilityCheck, ComplexTables) {
    const std::vector<THandRow> twoHeaderRows = {
        {rkCaption, {"<td>C"}},
        {rkThead, {"<th scope=col rowspan=2>Region", "<th scope=col colspan=2>Sales", "→"}},
        {rkThead, {"↓", "<th scope=col>Q1", "<th scope=col>Q2"}},
        {rkTbody, {"<th scope=row>East", "<td>1", "<td>2"}},
    };
    ExpectRule("complex-table",
               {{"TwoHeaderRows", twoHeaderRows, {"complex-table@1,2"}},
                {"TdAndTwoTh",
                 {{rkTbody, {"<th scope=row>A", "<td>1", "<th scope=row>B"}}},
                 {"complex-table@3,1"}},
                {"HeaderAwayFromEdges",
                 {{rkTbody, {"<td>1", "<td>2"}}, {rkTbody, {"<td>3", "<th scope=row>B"}}},
                 {"complex-table@2,2"}}});
    // With the preference on, the output ties every data cell to its headers.
    ExpectRule("complex-table", {{"TwoHeaderRows", twoHeaderRows, {}}}, true);
    // Every data cell tied by hand is enough too.
    ExpectRule("complex-table", {{"AllTiedByHand",
                                  {{rkThead, {"<th id=a>A", "<th id=b>B"}},
                                   {rkThead, {"<th id=c>C", "<th id=d>D"}},
                                   {rkTbody, {"<td headers=\"a c\">1", "<td headers=\"b d\">2"}}},
                                  {}}});
}

// headers-unknown-id reports a headers value that names no id, at the td. headers-not-th reports
// headers that name a td, a block row's cell, or a th of another table. In OtherTable a thead row
// after tbody rows starts the new table. headers-mismatch reports (1,2): it names b although A
// stands over it. id-duplicate reports every repeat after the first, even across tables and block
// rows.
TEST(AccessibilityCheck, HeadersAndIds) {
    ExpectRule("headers-unknown-id", {{"Typo",
                                       {{rkThead, {"<th id=a>A"}}, {rkTbody, {"<td headers=b>1"}}},
                                       {"headers-unknown-id@1,2"}}});
    ExpectRule("headers-not-th",
               {{"NamesTd", {{rkTbody, {"<td id=a>x", "<td headers=a>1"}}}, {"headers-not-th@2,1"}},
                {"NamesBlock",
                 {{rkBlock, {"<td id=a>x"}}, {rkThead, {"<th>A"}}, {rkTbody, {"<td headers=a>1"}}},
                 {"headers-not-th@1,3"}},
                {"OtherTable",
                 {{rkThead, {"<th id=a>A"}},
                  {rkTbody, {"<td>1"}},
                  {rkThead, {"<th>B"}},
                  {rkTbody, {"<td headers=a>2"}}},
                 {"headers-not-th@1,4"}}});
    ExpectRule("headers-self",
               {{"Self", {{rkThead, {"<th id=a headers=a>A"}}}, {"headers-self@1,1"}}});
    ExpectRule("headers-mismatch", {{"Disagrees",
                                     {{rkThead, {"<th id=a>A", "<th id=b>B"}},
                                      {rkTbody, {"<td headers=b>1", "<td headers=b>2"}}},
                                     {"headers-mismatch@1,2"}}});
    ExpectRule("id-duplicate",
               {{"TwoCells", {{rkThead, {"<th id=a>A", "<th id=a>B"}}}, {"id-duplicate@2,1"}},
                {"AcrossTablesAndBlocks",
                 {{rkThead, {"<th id=a>A"}}, {rkBlock, {"<td id=a>p"}}, {rkThead, {"<th id=a>B"}}},
                 {"id-duplicate@1,2", "id-duplicate@1,3"}}});
}

// span-value refuses colspan 0, a rowspan that is not a number, and colspan 1001, but accepts 2.
// rowspan-past-group reports a rowspan that crosses from thead into tbody, or that needs more rows
// than remain. span-overlap reports the colspan cell that runs into a rowspan. row-width reports
// at column 0 of the row: a stray "→" or a head-into-body rowspan both make row 2 the wrong width.
TEST(AccessibilityCheck, TableModelErrors) {
    ExpectRule("span-value",
               {{"NotPositive",
                 {{rkThead, {"<th colspan=0>A", "<th rowspan=x>B", "<th colspan=2>C", "→"}}},
                 {"span-value@1,1", "span-value@2,1"}},
                {"TooWide", {{rkThead, {"<th colspan=1001>A"}}}, {"span-value@1,1"}}});
    ExpectRule("scope-value",
               {{"Unknown", {{rkThead, {"<th scope=column>A"}}}, {"scope-value@1,1"}}});
    ExpectRule("scope-on-td",
               {{"Td", {{rkTbody, {"<th>A", "<td scope=row>1"}}}, {"scope-on-td@2,1"}}});
    ExpectRule("rowspan-past-group",
               {{"HeadIntoBody",
                 {{rkThead, {"<th rowspan=2>A", "<th>B"}}, {rkTbody, {"↓", "<td>1"}}},
                 {"rowspan-past-group@1,1"}},
                {"PastLastRow",
                 {{rkThead, {"<th>A"}}, {rkTbody, {"<td rowspan=3>1"}}, {rkTbody, {"↓"}}},
                 {"rowspan-past-group@1,2"}}});
    ExpectRule("span-overlap", {{"ColspanIntoRowspan",
                                 {{rkThead, {"<th>A", "<th>B"}},
                                  {rkTbody, {"<td>1", "<td rowspan=2>2"}},
                                  {rkTbody, {"<td colspan=2>3", "↓"}}},
                                 {"span-overlap@1,3"}}});
    ExpectRule("row-width", {{"StrayArrow",
                              {{rkThead, {"<th>A", "<th>B"}}, {rkTbody, {"<td>1", "→"}}},
                              {"row-width@0,2"}},
                             {"HeadIntoBody",
                              {{rkThead, {"<th rowspan=2>A", "<th>B"}}, {rkTbody, {"↓", "<td>1"}}},
                              {"row-width@0,2"}}});
}
