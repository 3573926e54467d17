/*
 * Checks the accessibility report rule by rule: each test writes a table as hand rows, loads it
 * into a fresh document, runs the checker under chosen output preferences and compares one rule's
 * findings, as column and row places in the order found, with an expected list. Column 0 marks a
 * finding about a whole row. The last tests feed findings to the grouping step and check which
 * runs of cells become one group, and what that group's first finding and repair hold.
 */
#include "AccessibilityCheck.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "CellMerging.h"
#include "MarkupTableSupport.h"
#include "RowRoles.h"
#include "TableDocument.h"

namespace {

using enum TRowKind;

// "rule@column,row" for each finding, in the order found.
std::vector<std::string> Places(const std::vector<TFinding>& findings, const std::string& rule) {
    // An empty rule lets every finding through, so the same helper lists a whole report or one
    // rule's findings; caption-missing on the first row reads caption-missing@0,1.
    std::vector<std::string> places;
    for (const TFinding& f : findings) {
        if (rule.empty() || f.Rule == rule) {
            places.push_back(f.Rule + "@" + std::to_string(f.Col) + "," + std::to_string(f.Row));
        }
    }
    return places;
}

std::vector<TFinding> Check(const std::vector<THandRow>& rows, bool headersIds = false,
                            TOutputProfile profile = TOutputProfile::opXhtml1) {
    // A new document per call keeps cases from sharing rows or preferences; headersIds and profile
    // are the only preferences these tests vary.
    TTableDocument doc;
    LoadHandRows(doc, rows);
    TOutputPreferences preferences;
    preferences.HeadersIds = headersIds;
    preferences.Profile = profile;
    return CheckAccessibility(doc.Grid(), doc.Model(), preferences);
}

// A table without a fault: caption, one header row with scope=col.
const std::vector<THandRow> kSimple = {
    {rkCaption, {"<td>Prices"}},
    {rkThead, {"<th scope=col>Item", "<th scope=col>Yen"}},
    {rkTbody, {"<td>Pen", "<td>100"}},
    {rkTbody, {"<td>Ink", "<td>200"}},
};

// One named table for a single rule; an empty Expected asserts that the rule stays silent for that
// table.
struct RuleCase {
    const char* Name;
    std::vector<THandRow> Rows;
    std::vector<std::string> Expected;  // findings of the case's rule
};

void ExpectRule(const std::string& rule, const std::vector<RuleCase>& cases,
                bool headersIds = false, TOutputProfile profile = TOutputProfile::opXhtml1) {
    SCOPED_TRACE(rule);
    // Baseline first: kSimple must give no finding of the rule under the same preferences, so a
    // rule that fires on every table fails here before any case is looked at.
    EXPECT_EQ(Places(Check(kSimple, headersIds, profile), rule), std::vector<std::string>());
    for (const RuleCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::vector<TFinding> findings = Check(c.Rows, headersIds, profile);
        // Only the named rule's findings are compared, so other rules may fire on a case freely;
        // yet every finding, of any rule, must carry a message.
        EXPECT_EQ(Places(findings, rule), c.Expected);
        for (const TFinding& f : findings) {
            EXPECT_FALSE(f.Message.empty());
        }
    }
}

}  // namespace

TEST(AccessibilityCheck, SimpleTableHasNoFindings) {
    // Run with the headers-and-ids preference off and on, since that preference changes what the
    // scope and complex-table rules accept.
    EXPECT_EQ(Places(Check(kSimple), ""), std::vector<std::string>());
    EXPECT_EQ(Places(Check(kSimple, true), ""), std::vector<std::string>());
}

TEST(AccessibilityCheck, FindingsNameSeverityAndPlace) {
    // One body row gives exactly three findings, in this order: no caption, no header cell, and
    // the second cell's scope on a td.
    const std::vector<TFinding> findings = Check({{rkTbody, {"<td>a", "<td scope=col>b"}}});
    ASSERT_EQ(findings.size(), 3u);
    EXPECT_EQ(findings[0].Rule, "caption-missing");
    EXPECT_EQ(SeverityName(findings[0].Severity), "情報");
    EXPECT_EQ(findings[1].Rule, "no-header");
    EXPECT_EQ(SeverityName(findings[1].Severity), "エラー");
    // Compared whole: severity, column 2, row 1, the full message and the rule, with the repair
    // left at its default.
    EXPECT_EQ(findings[2], (TFinding{TSeverity::svError, 2, 1,
                                     "td に scope があります。見出しなら「th」をオンに、そうでなけ"
                                     "れば scope を「属性を削除」で消してください。",
                                     "scope-on-td"}));
}

TEST(AccessibilityCheck, HeaderCells) {
    // no-header goes to column 0 of the first row of a headerless table; the block row ends the
    // first table, so the body row at 4 forms a second one and is reported although the first
    // table has a th.
    ExpectRule(
        "no-header",
        {{"OnlyData", {{rkTbody, {"<td>a", "<td>b"}}}, {"no-header@0,1"}},
         {"SecondTableToo",
          {{rkThead, {"<th>A"}}, {rkTbody, {"<td>1"}}, {rkBlock, {"<td>p"}}, {rkTbody, {"<td>2"}}},
          {"no-header@0,4"}}});
    // A th holding only blanks, a full-width space among them, counts as empty just like one
    // holding nothing.
    ExpectRule("empty-header",
               {{"EmptyCorner",
                 {{rkThead, {"<th scope=col>", "<th scope=col>A"}}, {rkTbody, {"<td>1", "<td>2"}}},
                 {"empty-header@1,1"}},
                {"BlanksOnly", {{rkThead, {"<th scope=col>　 "}}}, {"empty-header@1,1"}}});
    // A lone header row needs no scope; once a header row and a header column both exist, or a th
    // sits in neither, each th without scope is reported, while the corner that has scope=col is
    // not.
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

// The advice names the control that sets scope, the list on the 選択セル page.
TEST(AccessibilityCheck, MissingScopeAdvisesTheScopeList) {
    const std::vector<TFinding> findings =
        Check({{rkThead, {"<th scope=col>", "<th>A"}}, {rkTbody, {"<th>R", "<td>1"}}});
    const auto found = std::find_if(findings.begin(), findings.end(),
                                    [](const TFinding& f) { return f.Rule == "missing-scope"; });
    ASSERT_NE(found, findings.end());
    // The advice must contain the wording of the scope list and must not contain the phrase
    // checked on the next line.
    EXPECT_NE(found->Message.find("「選択セル」の scope"), std::string::npos) << found->Message;
    EXPECT_EQ(found->Message.find("属性を設定"), std::string::npos) << found->Message;
}

// A header cell that data cells name through headers and its id is tied to them as scope would
// tie it. With 「複雑な表に headers/id を付ける」 on, which the complex-table advice asks for,
// every th of a complex table was still listed as lacking scope.
TEST(AccessibilityCheck, HeadersAndIdsTieHeaderCellsAsScopeDoes) {
    // Region spans two rows and Sales two columns, making the table complex; none of its th
    // carries scope.
    const std::vector<THandRow> complexWithoutScope = {
        {rkThead, {"<th rowspan=2>Region", "<th colspan=2>Sales", "→"}},
        {rkThead, {"↓", "<th>Q1", "<th>Q2"}},
        {rkTbody, {"<th>East", "<td>1", "<td>2"}},
    };
    // A header row and a header column with no scope anywhere, so all three th are reported under
    // both settings.
    const std::vector<THandRow> rowAndColumnHeaders = {
        {rkThead, {"<th>", "<th>A"}},
        {rkTbody, {"<th>R", "<td>1"}},
    };
    // B is named by the td below it and R by the td to its right; A is named by nothing and S only
    // by itself, so those two remain untied.
    const std::vector<THandRow> tiedByHand = {
        {rkThead, {"<th id=a>A", "<th id=b>B"}},
        {rkTbody, {"<th id=r>R", "<td headers=b>1"}},
        {rkTbody, {"<th id=s headers=s>S", "<td headers=r>2"}},
    };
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
    // For this table the preference also silences complex-table, while the Region header keeps its
    // missing-scope finding.
    EXPECT_EQ(Places(Check(complexWithoutScope, true), "complex-table"),
              std::vector<std::string>());
}

TEST(AccessibilityCheck, CaptionAndSummary) {
    // A summary row does not stand in for a caption; either way the finding goes to column 0 of
    // the first row.
    ExpectRule(
        "caption-missing",
        {{"NoCaption", {{rkThead, {"<th>A"}}, {rkTbody, {"<td>1"}}}, {"caption-missing@0,1"}},
         {"SummaryIsNoCaption",
          {{rkSummary, {"<td>s"}}, {rkThead, {"<th>A"}}},
          {"caption-missing@0,1"}}});
    // Reported on the summary row when its text equals the caption's, here both Prices; differing
    // texts give nothing.
    ExpectRule(
        "summary-repeats-caption",
        {{"Same",
          {{rkSummary, {"<td>Prices"}}, {rkCaption, {"<td>Prices"}}, {rkThead, {"<th>A"}}},
          {"summary-repeats-caption@0,1"}},
         {"Different", {{rkSummary, {"<td>Two columns"}}, {rkCaption, {"<td>Prices"}}}, {}}});
    // Under the default XHTML 1 profile a summary row is reported at its own row, here row 2.
    ExpectRule(
        "summary-obsolete",
        {{"Summary", {{rkCaption, {"<td>C"}}, {rkSummary, {"<td>s"}}}, {"summary-obsolete@0,2"}}});
    // Only the second caption is reported, at row 3; the summary row between them does not reset
    // the count.
    ExpectRule("caption-twice",
               {{"CaptionSummaryCaption",
                 {{rkCaption, {"<td>A"}}, {rkSummary, {"<td>s"}}, {rkCaption, {"<td>B"}}},
                 {"caption-twice@0,3"}}});
    // A first body row whose only th spans every column is reported at that cell; a one-column
    // table's lone th is not.
    ExpectRule("caption-as-cell",
               {{"MergedTitleRow",
                 {{rkTbody, {"<th colspan=2>Prices", "→"}},
                  {rkTbody, {"<th scope=col>A", "<th scope=col>B"}},
                  {rkTbody, {"<td>1", "<td>2"}}},
                 {"caption-as-cell@1,1"}},
                {"OneColumnTable", {{rkThead, {"<th>A"}}, {rkTbody, {"<td>1"}}}, {}}});
}

TEST(AccessibilityCheck, ComplexTables) {
    // Every th is scoped and a caption is present, yet the two header rows with a rowspan and a
    // colspan make the table complex; the finding lands at 1,2 because the caption takes row 1.
    const std::vector<THandRow> twoHeaderRows = {
        {rkCaption, {"<td>C"}},
        {rkThead, {"<th scope=col rowspan=2>Region", "<th scope=col colspan=2>Sales", "→"}},
        {rkThead, {"↓", "<th scope=col>Q1", "<th scope=col>Q2"}},
        {rkTbody, {"<th scope=row>East", "<td>1", "<td>2"}},
    };
    // A row with th at both ends is reported at its second th, 3,1; a th away from the first row
    // and column, at 2,2, is reported too.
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

TEST(AccessibilityCheck, HeadersAndIds) {
    // A headers value naming an id that no cell has is reported at the naming cell, here 1,2.
    ExpectRule("headers-unknown-id", {{"Typo",
                                       {{rkThead, {"<th id=a>A"}}, {rkTbody, {"<td headers=b>1"}}},
                                       {"headers-unknown-id@1,2"}}});
    // A headers reference must land on a th of the same table: a td, a cell of a block row, or a
    // th of an earlier table split off by a later thead each give a finding at the naming cell.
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
    // The td at 1,2 names B although it sits under A, so it disagrees with its column; the td at
    // 2,2 names its own column header and passes.
    ExpectRule("headers-mismatch", {{"Disagrees",
                                     {{rkThead, {"<th id=a>A", "<th id=b>B"}},
                                      {rkTbody, {"<td headers=b>1", "<td headers=b>2"}}},
                                     {"headers-mismatch@1,2"}}});
    // Ids are counted over the whole document, tables and block rows alike; the first holder
    // passes and each later one, here rows 2 and 3, is reported.
    ExpectRule("id-duplicate",
               {{"TwoCells", {{rkThead, {"<th id=a>A", "<th id=a>B"}}}, {"id-duplicate@2,1"}},
                {"AcrossTablesAndBlocks",
                 {{rkThead, {"<th id=a>A"}}, {rkBlock, {"<td id=a>p"}}, {rkThead, {"<th id=a>B"}}},
                 {"id-duplicate@1,2", "id-duplicate@1,3"}}});
}

TEST(AccessibilityCheck, TableModelErrors) {
    // colspan 0 and a rowspan that is not a number are rejected, colspan 2 passes, and colspan
    // 1001 exceeds the bound the checker allows.
    ExpectRule("span-value",
               {{"NotPositive",
                 {{rkThead, {"<th colspan=0>A", "<th rowspan=x>B", "<th colspan=2>C", "→"}}},
                 {"span-value@1,1", "span-value@2,1"}},
                {"TooWide", {{rkThead, {"<th colspan=1001>A"}}}, {"span-value@1,1"}}});
    ExpectRule("scope-value",
               {{"Unknown", {{rkThead, {"<th scope=column>A"}}}, {"scope-value@1,1"}}});
    // scope on a td is reported even when a th shares its row.
    ExpectRule("scope-on-td",
               {{"Td", {{rkTbody, {"<th>A", "<td scope=row>1"}}}, {"scope-on-td@2,1"}}});
    // A rowspan may not leave its row group: neither from thead into tbody, nor past the last row,
    // where rowspan 3 from row 2 would need a row 4.
    ExpectRule("rowspan-past-group",
               {{"HeadIntoBody",
                 {{rkThead, {"<th rowspan=2>A", "<th>B"}}, {rkTbody, {"↓", "<td>1"}}},
                 {"rowspan-past-group@1,1"}},
                {"PastLastRow",
                 {{rkThead, {"<th>A"}}, {rkTbody, {"<td rowspan=3>1"}}, {rkTbody, {"↓"}}},
                 {"rowspan-past-group@1,2"}}});
    // Row 3's colspan runs into column 2, which row 2's rowspan still covers, so the colspan's
    // cell at 1,3 is reported.
    ExpectRule("span-overlap", {{"ColspanIntoRowspan",
                                 {{rkThead, {"<th>A", "<th>B"}},
                                  {rkTbody, {"<td>1", "<td rowspan=2>2"}},
                                  {rkTbody, {"<td colspan=2>3", "↓"}}},
                                 {"span-overlap@1,3"}}});
    // Width findings go to column 0 of the row: here an arrow with no colspan before it, and a row
    // under a rowspan that stopped at its group's edge.
    ExpectRule("row-width", {{"StrayArrow",
                              {{rkThead, {"<th>A", "<th>B"}}, {rkTbody, {"<td>1", "→"}}},
                              {"row-width@0,2"}},
                             {"HeadIntoBody",
                              {{rkThead, {"<th rowspan=2>A", "<th>B"}}, {rkTbody, {"↓", "<td>1"}}},
                              {"row-width@0,2"}}});
}

TEST(AccessibilityCheck, HeadersThatHeadNothingAndCellsWithoutHeaders) {
    // A th that heads no data cell is reported: a header row standing alone, or every th of a row
    // holding only th; a corner th over row headers is not.
    ExpectRule("header-without-data", {{"OnlyHeaders",
                                        {{rkThead, {"<th>A", "<th>B"}}},
                                        {"header-without-data@1,1", "header-without-data@2,1"}},
                                       {"CornerOverRowHeaders",
                                        {{rkThead, {"<th scope=col>県", "<th scope=col>人口"}},
                                         {rkTbody, {"<th scope=row>東京", "<td>14"}}},
                                        {}},
                                       {"RowHeaderOfAnEmptyRow",
                                        {{rkThead, {"<th scope=col>A", "<th scope=col>B"}},
                                         {rkTbody, {"<th scope=row>x", "<td>1"}},
                                         {rkTbody, {"<th scope=row>y", "<th scope=row>z"}}},
                                        {"header-without-data@1,3", "header-without-data@2,3"}}});
    // Row 2's cells have neither a column header nor a row header of their own, so both are
    // reported; empty cells need none, a table with no header at all is left to no-header, and
    // headers attributes naming the row header count.
    ExpectRule("data-without-header",
               {{"BelowARowHeader",
                 {{rkTbody, {"<th scope=row>A", "<td>1"}}, {rkTbody, {"<td>B", "<td>2"}}},
                 {"data-without-header@1,2", "data-without-header@2,2"}},
                {"EmptyCellsNeedNone",
                 {{rkTbody, {"<th scope=row>A", "<td>1"}}, {rkTbody, {"<td>", "<td>"}}},
                 {}},
                {"NoHeadersAtAllIsOneFinding", {{rkTbody, {"<td>A", "<td>1"}}}, {}},
                {"HeadersAttributeNamesThem",
                 {{rkTbody, {"<th id=h scope=row>A", "<td>1"}},
                  {rkTbody, {"<td headers=h>B", "<td headers=h>2"}}},
                 {}}});
}

TEST(AccessibilityCheck, RowsAndColumnsWhereNoCellBegins) {
    // Row 3 holds only cells covered by row 2's rowspans, so no cell begins there; the finding
    // goes to column 0 of that row.
    ExpectRule("row-without-cells", {{"RowCoveredWhole",
                                      {{rkThead, {"<th scope=col>A", "<th scope=col>B"}},
                                       {rkTbody, {"<td rowspan=2>1", "<td rowspan=2>2"}},
                                       {rkTbody, {"↓", "↓"}}},
                                      {"row-without-cells@0,3"}}});
    // Column 2 is covered in every row by colspans; the finding is given at 1,1, where the first
    // of them begins.
    ExpectRule(
        "column-without-cells",
        {{"ColumnCoveredWhole",
          {{rkThead, {"<th colspan=2 scope=col>A", "→"}}, {rkTbody, {"<td colspan=2>1", "→"}}},
          {"column-without-cells@1,1"}}});
    // A caption row whose cell is empty is reported at column 0 of its row.
    ExpectRule("caption-empty",
               {{"Empty", {{rkCaption, {"<td>"}}, {rkTbody, {"<td>1"}}}, {"caption-empty@0,1"}}});
}

TEST(AccessibilityCheck, AttributesTheElementCannotHave) {
    // Cases that give the same findings under both profiles: a misspelt name, scope left on a
    // caption or a block cell, and global attributes, which give none.
    const std::vector<RuleCase> both = {
        {"Misspelt", {{rkThead, {"<th scope=col clas=x>A"}}}, {"attribute-not-allowed@1,1"}},
        // What a row keeps when it goes from thead to caption.
        {"ScopeOnACaption",
         {{rkCaption, {"<td scope=col>T"}}, {rkTbody, {"<td>1"}}},
         {"attribute-not-allowed@1,1"}},
        {"ScopeOnABlock", {{rkBlock, {"<td>x", "<td scope=row>y"}}}, {"attribute-not-allowed@2,1"}},
        {"GlobalAttributes",
         {{rkThead, {"<th scope=col id=a class=b title=c lang=ja style=d>A"}}},
         {}},
    };
    ExpectRule("attribute-not-allowed", both);
    ExpectRule("attribute-not-allowed", both, false, TOutputProfile::opHtml);
    // aria- attributes are reported under XHTML 1 but accepted under HTML, as data- attributes
    // are.
    ExpectRule("attribute-not-allowed", {{"AriaIsHtmlOnly",
                                          {{rkThead, {"<th scope=col aria-sort=none>A"}}},
                                          {"attribute-not-allowed@1,1"}}});
    ExpectRule("attribute-not-allowed",
               {{"AriaInHtml", {{rkThead, {"<th scope=col aria-sort=none data-x=1>A"}}}, {}}},
               false, TOutputProfile::opHtml);
    // XHTML 1.0 Transitional has them, Strict (the saved page) not all; HTML leaves them out
    // and says what replaces them.
    const std::vector<THandRow> presentational = {
        {rkCaption, {"<td align=top>T"}},
        {rkThead, {"<th scope=col width=3>A", "<th scope=col abbr=b>B"}},
        {rkTbody, {"<td abbr=x scope=row>1", "<td nowrap=nowrap>2"}}};
    EXPECT_EQ(Places(Check(presentational), "obsolete-dropped"), std::vector<std::string>());
    // Under XHTML 1 only align on the caption, width on the th and nowrap on the td are
    // disallowed; abbr and the td's scope give no finding of this rule.
    EXPECT_EQ(Places(Check(presentational), "attribute-not-allowed"),
              (std::vector<std::string>{"attribute-not-allowed@1,1", "attribute-not-allowed@1,2",
                                        "attribute-not-allowed@2,3"}));
    // Under HTML each of those is dropped and reported as obsolete instead, as are the td's abbr
    // and scope, which is why 1,3 appears twice; the th's abbr at 2,2 is kept.
    EXPECT_EQ(Places(Check(presentational, false, TOutputProfile::opHtml), "obsolete-dropped"),
              (std::vector<std::string>{"obsolete-dropped@1,1", "obsolete-dropped@1,2",
                                        "obsolete-dropped@1,3", "obsolete-dropped@1,3",
                                        "obsolete-dropped@2,3"}));
    EXPECT_EQ(Places(Check(presentational, false, TOutputProfile::opHtml), "attribute-not-allowed"),
              std::vector<std::string>());
}

TEST(AccessibilityCheck, FirstRowOrColumnThatLooksLikeHeaders) {
    // A first row reads as headers when its cells are emphasised, or when its words stand over
    // numbers; words over words give nothing.
    ExpectRule("row-looks-like-header",
               {{"Emphasised",
                 {{rkTbody, {"<td em>Item", "<td em>Yen"}}, {rkTbody, {"<td>Pen", "<td>100"}}},
                 {"row-looks-like-header@1,1"}},
                {"WordsOverNumbers",
                 {{rkTbody, {"<td>Item", "<td>Yen", "<td>Qty"}},
                  {rkTbody, {"<td>Pen", "<td>100", "<td>3"}}},
                 {"row-looks-like-header@1,1"}},
                {"WordsOverWords",
                 {{rkTbody, {"<td>Item", "<td>Colour"}}, {rkTbody, {"<td>Pen", "<td>Red"}}},
                 {}}});
    // An emphasised first column is reported in a table with no header cells; under a thead row
    // that has a th, the same column gives nothing.
    ExpectRule("column-looks-like-header",
               {{"Emphasised",
                 {{rkThead, {"<td>", "<th scope=col>2024"}},
                  {rkTbody, {"<td em>Pen", "<td>100"}},
                  {rkTbody, {"<td em>Ink", "<td>200"}}},
                 {}},
                {"EmphasisedWhole",
                 {{rkTbody, {"<td em>Pen", "<td>100"}}, {rkTbody, {"<td em>Ink", "<td>200"}}},
                 {"column-looks-like-header@1,1"}}});
}

TEST(AccessibilityCheck, SummaryIsObsoleteOnlyInXhtml) {
    const std::vector<THandRow> rows = {{rkSummary, {"<td>説明"}},
                                        {rkCaption, {"<td>T"}},
                                        {rkThead, {"<th scope=col>A"}},
                                        {rkTbody, {"<td>1"}}};
    // The same summary row is reported under XHTML 1 and not under HTML.
    EXPECT_EQ(Places(Check(rows), "summary-obsolete"),
              std::vector<std::string>{"summary-obsolete@0,1"});
    EXPECT_EQ(Places(Check(rows, false, TOutputProfile::opHtml), "summary-obsolete"),
              std::vector<std::string>());
}

namespace {

// "rule@col,row-lastCol,lastRow×count" for each group.
std::vector<std::string> Blocks(const std::vector<TFindingGroup>& groups) {
    // Each group is written as its first finding's place, its last cell and its count, with the
    // letter x before the count.
    std::vector<std::string> blocks;
    for (const TFindingGroup& g : groups) {
        blocks.push_back(g.First.Rule + "@" + std::to_string(g.First.Col) + "," +
                         std::to_string(g.First.Row) + "-" + std::to_string(g.LastCol) + "," +
                         std::to_string(g.LastRow) + "x" + std::to_string(g.Count));
    }
    return blocks;
}

// Every finding made here is a warning with message m and no repair unless told otherwise, so
// cases differ only where they mean to.
TFinding At(int col, int row, const char* rule, std::string message = "m", TRepair repair = {}) {
    return {TSeverity::svWarning, col, row, std::move(message), rule, std::move(repair)};
}

}  // namespace

TEST(AccessibilityCheck, FindingsOfOneKindOverABlockAreOneGroup) {
    // The two repairs differ only in the cell they name, so this test shows that groups compare
    // the whole repair, its cell list included.
    const TRepair scopeA{TRepairKind::rpSetScope, "a", {{1, 1}}, 0, 0, "row"};
    const TRepair scopeB{TRepairKind::rpSetScope, "a", {{1, 2}}, 0, 0, "row"};
    struct Case {
        const char* Name;
        std::vector<TFinding> Findings;
        std::vector<std::string> Expected;
    };
    // Worked case: six findings over columns 1 and 2, rows 1 to 3, given out of order, merge into
    // one group from 1,1 to 2,3 with count 6.
    const std::vector<Case> cases = {
        {"a run along a row", {At(1, 1, "r"), At(2, 1, "r"), At(3, 1, "r")}, {"r@1,1-3,1x3"}},
        {"a gap ends the run", {At(1, 1, "r"), At(3, 1, "r")}, {"r@1,1-1,1x1", "r@3,1-3,1x1"}},
        {"runs of the same columns make a block, given in any order",
         {At(2, 2, "r"), At(1, 1, "r"), At(2, 1, "r"), At(1, 2, "r"), At(1, 3, "r"),
          At(2, 3, "r")},
         {"r@1,1-2,3x6"}},
        {"other columns start a block of their own",
         {At(1, 1, "r"), At(2, 1, "r"), At(1, 2, "r")},
         {"r@1,1-2,1x2", "r@1,2-1,2x1"}},
        {"a row between ends the block", {At(1, 1, "r"), At(1, 3, "r")},
         {"r@1,1-1,1x1", "r@1,3-1,3x1"}},
        {"whole-row findings of rows that follow",
         {At(0, 4, "r"), At(0, 5, "r"), At(0, 7, "r")},
         {"r@0,4-0,5x2", "r@0,7-0,7x1"}},
        {"other rules and messages stay apart",
         {At(1, 1, "r"), At(2, 1, "s"), At(3, 1, "r", "other")},
         {"r@1,1-1,1x1", "s@2,1-2,1x1", "r@3,1-3,1x1"}},
        {"other repairs stay apart",
         {At(1, 1, "r", "m", scopeA), At(1, 2, "r", "m", scopeA), At(1, 3, "r", "m", scopeB)},
         {"r@1,1-1,2x2", "r@1,3-1,3x1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // GroupFindings takes the findings directly, with no checker run behind them.
        EXPECT_EQ(Blocks(GroupFindings(c.Findings)), c.Expected);
    }
}

// A rule whose message names the cell says a general message for the group.
TEST(AccessibilityCheck, GroupsOfCellNamingFindingsSayAGeneralMessage) {
    // Three row headers in column 1, rows 2 to 4, none with scope, below a first row of plain
    // data.
    const std::vector<THandRow> rows = {
        {rkTbody, {"<td>a", "<td>b"}},
        {rkTbody, {"<th>東", "<td>1"}},
        {rkTbody, {"<th>西", "<td>2"}},
        {rkTbody, {"<th>南", "<td>3"}},
    };
    const std::vector<TFindingGroup> groups = GroupFindings(Check(rows));
    const auto unused = std::find_if(groups.begin(), groups.end(), [](const TFindingGroup& g) {
        return g.First.Rule == "header-without-data";
    });
    ASSERT_NE(unused, groups.end());
    // The three unused headers form one group, and its message must not quote the first cell's
    // text, since that text would not fit the other two.
    EXPECT_EQ(unused->Count, 3);
    EXPECT_EQ(unused->First.Message.find("東"), std::string::npos) << unused->First.Message;
    // The column's missing scopes are one group with one repair for all three.
    const auto scope = std::find_if(groups.begin(), groups.end(), [](const TFindingGroup& g) {
        return g.First.Rule == "missing-scope";
    });
    ASSERT_NE(scope, groups.end());
    // The scope findings run down column 1 from row 2 to row 4, and their single repair lists all
    // three cells.
    EXPECT_EQ(Blocks({*scope}), std::vector<std::string>{"missing-scope@1,2-1,4x3"});
    EXPECT_EQ(scope->First.Repair.Cells, (TCellList{{1, 2}, {1, 3}, {1, 4}}));
}
