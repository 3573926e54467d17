/*
 * Checks the accessibility check's repairs on tables built from hand rows: each test finds a
 * finding by its "rule@col,row" place, applies its repair, then compares the findings and written
 * markup before and after. TStepKeeper registers itself as the document's step sink and records
 * every step a repair takes, so undoing them newest first must give back the markup byte for byte.
 * Other tests pin the exact markup some repairs write. They also show that the headers-ids repair
 * leaves the markup alone and is mended by the preference, and list findings that offer no repair
 * at all.
 */
#include "CheckRepair.h"

#include <gtest/gtest.h>

#include "MarkupOutput.h"
#include "MarkupTableSupport.h"
#include "TableDocument.h"

namespace {

using enum TRowKind;

// Keeps the steps a repair takes, so that the test can take them all back as the history's one
// entry does.
class TStepKeeper : public TStepSink {
public:
    // Registering in the constructor means only steps taken while the keeper lives are recorded;
    // the destructor clears the registration so the document is not left with this keeper as its
    // sink.
    explicit TStepKeeper(TTableDocument& doc) : FDoc(doc) { FDoc.SetStepSink(this); }
    ~TStepKeeper() override { FDoc.SetStepSink(nullptr); }
    // Copying is deleted: a copy would hold the same document, but only the registered object
    // receives steps, and either destructor would unregister the sink for both.
    TStepKeeper(const TStepKeeper&) = delete;
    TStepKeeper& operator=(const TStepKeeper&) = delete;
    void StepTaken(TTableStep step) override { FSteps.push_back(std::move(step)); }
    // Steps kept from before a replacement are dropped, so UndoAll only takes back steps taken
    // after the last replacement.
    void TableReplaced() override { FSteps.clear(); }
    void UndoAll() {
        // Newest first, because each step was taken on the table that the steps before it left
        // behind.
        for (auto step = FSteps.rbegin(); step != FSteps.rend(); ++step) {
            FDoc.Undo(*step);
        }
        // Cleared so a second UndoAll takes nothing back twice.
        FSteps.clear();
    }

private:
    TTableDocument& FDoc;
    std::vector<TTableStep> FSteps;
};

// For example rule "missing-scope" at Col 2, Row 2 gives "missing-scope@2,2"; a finding with Col 0
// gives places such as "no-header@0,2".
std::string Place(const TFinding& f) {
    return f.Rule + "@" + std::to_string(f.Col) + "," + std::to_string(f.Row);
}

std::vector<std::string> Places(const std::vector<TFinding>& findings) {
    std::vector<std::string> places;
    for (const TFinding& f : findings) {
        places.push_back(Place(f));
    }
    return places;
}

const THandRow kCaption = {rkCaption, {"<td>Prices"}};

struct RepairCase {
    const char* Name;
    std::vector<THandRow> Rows;
    const char* Finding;  // "rule@col,row" of the finding repaired
    TRepairKind Kind;
    std::vector<std::string> AlsoGone;  // other findings the same repair mends
};

// The order matters: WhatTheRepairsWrite picks cases 3, 5, 6 and 8 by index.
const RepairCase kRepairCases[] = {
    {"HeaderRowWithoutScope",
     {kCaption,
      {rkThead, {"<th>Region", "<th>Q1", "<th>Q2"}},
      {rkTbody, {"<th scope=row>East", "<td>1", "<td>2"}}},
     "missing-scope@2,2",
     TRepairKind::rpSetScope,
     {"missing-scope@1,2", "missing-scope@3,2"}},
    {"HeaderColumnWithoutScope",
     {kCaption,
      {rkThead, {"<th scope=col>Region", "<th scope=col>Q1"}},
      {rkTbody, {"<th>East", "<td>1"}},
      {rkTbody, {"<th>West", "<td>2"}}},
     "missing-scope@1,3",
     TRepairKind::rpSetScope,
     {"missing-scope@1,4"}},
    {"FirstRowOfPlainCells",
     {kCaption, {rkTbody, {"<td>Item", "<td>Yen"}}, {rkTbody, {"<td>Pen", "<td>100"}}},
     "no-header@0,2",
     TRepairKind::rpTheadRow,
     {}},
    {"TitleInASpanningCell",
     {{rkThead, {"<td colspan=2>Prices", "→"}},
      {rkThead, {"<th scope=col>Item", "<th scope=col>Yen"}},
      {rkTbody, {"<td>Pen", "<td>100"}}},
     "caption-as-cell@1,1",
     TRepairKind::rpCaptionRow,
     // Yen stood away from the table's first row and column; the title headed nothing.
     {"caption-missing@0,1", "complex-table@2,2", "data-without-header@1,1"}},
    {"NoCaptionAndASpanningHeader",
     {{rkThead, {"<th colspan=2 scope=col>Prices", "→"}},
      {rkThead, {"<th scope=col>Item", "<th scope=col>Yen"}},
      {rkTbody, {"<td>Pen", "<td>100"}}},
     "caption-missing@0,1",
     TRepairKind::rpCaptionRow,
     {"caption-as-cell@1,1", "complex-table@1,1"}},
    {"SummaryRepeatsCaption",
     {{rkSummary, {"<td>Prices", "<td>"}},
      {rkSummary, {"<td>"}},
      kCaption,
      {rkThead, {"<th scope=col>Item"}},
      {rkTbody, {"<td>Pen"}}},
     "summary-repeats-caption@0,2",
     TRepairKind::rpClearSummary,
     {}},
    {"HeadersNamingAnUnknownId",
     {kCaption,
      {rkThead, {"<th id=h1 scope=col>Item", "<th scope=col>Yen"}},
      {rkTbody, {"<td headers=\"zz h1 yy\">Pen", "<td>100"}}},
     "headers-unknown-id@1,3",
     TRepairKind::rpHeadersTokens,
     {}},
    {"HeadersNamingTheCellItself",
     {kCaption,
      {rkThead, {"<th id=h1 scope=col>Item"}},
      {rkTbody, {"<td id=me headers=\"me h1\">Pen"}}},
     "headers-self@1,3",
     TRepairKind::rpHeadersTokens,
     {}},
    {"HeadersNamingADataCell",
     {kCaption,
      {rkThead, {"<th scope=col>Item", "<th scope=col>Yen"}},
      {rkTbody, {"<td headers=d2>Pen", "<td id=d2>100"}}},
     "headers-not-th@1,3",
     TRepairKind::rpHeadersTokens,
     {}},
};

}  // namespace

// Before: the finding with its repair. After: the finding gone, nothing found that was not
// found before, and the steps taken back give the table's exact markup again.
TEST(CheckRepair, EachRepairMendsItsFindingAndGoesBackWhole) {
    const TOutputPreferences preferences;
    TMarkupWriter writer;
    for (const RepairCase& c : kRepairCases) {
        SCOPED_TRACE(c.Name);
        TTableDocument doc;
        LoadHandRows(doc, c.Rows);
        // Taken before the keeper exists; UndoAll must return exactly to these bytes.
        const std::string bytesBefore = writer.MarkupBytes(doc, preferences);
        const std::vector<TFinding> before = CheckAccessibility(doc.Grid(), doc.Model(), preferences);
        const auto finding = std::find_if(before.begin(), before.end(),
                                          [&](const TFinding& f) { return Place(f) == c.Finding; });
        // On failure every place found is printed, so a moved cell or renamed rule shows at once.
        ASSERT_NE(finding, before.end()) << testing::PrintToString(Places(before));
        ASSERT_EQ(finding->Repair.Kind, c.Kind);
        EXPECT_FALSE(finding->Repair.Caption.empty());

        // Made after loading, so the loading steps are not kept and UndoAll stops at the table as
        // loaded.
        TStepKeeper steps(doc);
        ApplyRepair(doc, finding->Repair);
        const std::vector<std::string> after =
            Places(CheckAccessibility(doc.Grid(), doc.Model(), preferences));
        // Expected keeps the order of the findings before, minus the one repaired and those in
        // AlsoGone. So the comparison below also fails on any new finding or a change of order.
        std::vector<std::string> expected;
        for (const std::string& place : Places(before)) {
            if (place != c.Finding && std::find(c.AlsoGone.begin(), c.AlsoGone.end(), place) ==
                                          c.AlsoGone.end()) {
                expected.push_back(place);
            }
        }
        EXPECT_EQ(after, expected);
        // A repair that wrote the same bytes would mend nothing in the output.
        EXPECT_NE(writer.MarkupBytes(doc, preferences), bytesBefore);

        steps.UndoAll();
        EXPECT_EQ(writer.MarkupBytes(doc, preferences), bytesBefore);
    }
}

TEST(CheckRepair, WhatTheRepairsWrite) {
    const TOutputPreferences preferences;
    TMarkupWriter writer;
    // Every finding at the given place is repaired, in the order the check returns them.
    const auto repaired = [&](const std::vector<THandRow>& rows, const std::string& place) {
        TTableDocument doc;
        LoadHandRows(doc, rows);
        for (const TFinding& f : CheckAccessibility(doc.Grid(), doc.Model(), preferences)) {
            if (Place(f) == place) {
                ApplyRepair(doc, f.Repair);
            }
        }
        return writer.MarkupBytes(doc, preferences);
    };
    // Case 3 (TitleInASpanningCell): the spanning title row becomes the caption, and the Item/Yen
    // row stays the only thead row.
    EXPECT_EQ(repaired(kRepairCases[3].Rows, "caption-as-cell@1,1"),
              "<body>\n <table>\n  <caption>Prices</caption>\n  <thead>\n"
              "   <tr><th scope=\"col\">Item</th><th scope=\"col\">Yen</th></tr>\n"
              "  </thead>\n  <tbody>\n   <tr><td>Pen</td><td>100</td></tr>\n  </tbody>\n"
              " </table>\n</body>\n");
    // Case 6 names "zz h1 yy"; only h1 names a cell of the table, so only it stays.
    const std::string unknown = repaired(kRepairCases[6].Rows, "headers-unknown-id@1,3");
    EXPECT_NE(unknown.find("<td headers=\"h1\">Pen</td>"), std::string::npos) << unknown;
    // Case 8's only token names a data cell, so the headers attribute goes with it.
    const std::string notTh = repaired(kRepairCases[8].Rows, "headers-not-th@1,3");
    EXPECT_NE(notTh.find("<td>Pen</td>"), std::string::npos) << notTh;
    // Case 5: the summary is emptied, yet the attribute is still written, with an empty value.
    const std::string summary = repaired(kRepairCases[5].Rows, "summary-repeats-caption@0,2");
    EXPECT_NE(summary.find("<table summary=\"\">"), std::string::npos) << summary;
}

// The preference repair is the caller's: the table stays, the preference mends the finding.
TEST(CheckRepair, ComplexTableTurnsOnHeadersIds) {
    TTableDocument doc;
    LoadHandRows(doc, {kCaption,
                       {rkThead, {"<th scope=col rowspan=2>Region", "<th scope=col colspan=2>Sales", "→"}},
                       {rkThead, {"↓", "<th scope=col>Q1", "<th scope=col>Q2"}},
                       {rkTbody, {"<th scope=row>East", "<td>1", "<td>2"}}});
    TOutputPreferences preferences;
    const std::vector<TFinding> before = CheckAccessibility(doc.Grid(), doc.Model(), preferences);
    // The spanning Sales header over Q1/Q2 and the two-row Region header make this a complex
    // table, found at column 1, row 2.
    ASSERT_EQ(Places(before), std::vector<std::string>{"complex-table@1,2"});
    ASSERT_EQ(before[0].Repair.Kind, TRepairKind::rpHeadersIds);
    TMarkupWriter writer;
    const std::string bytes = writer.MarkupBytes(doc, preferences);
    // This repair kind changes nothing in the table; the bytes written with the old preferences
    // stay equal.
    ApplyRepair(doc, before[0].Repair);
    EXPECT_EQ(writer.MarkupBytes(doc, preferences), bytes);
    // Turning on headers ids in the output is what removes the finding.
    preferences.HeadersIds = true;
    EXPECT_TRUE(CheckAccessibility(doc.Grid(), doc.Model(), preferences).empty());
}

// Findings only the user can mend keep their message and offer nothing.
TEST(CheckRepair, NoMechanicalRepair) {
    const struct {
        const char* Name;
        std::vector<THandRow> Rows;
        const char* Finding;
    } cases[] = {
        {"OrdinaryFirstRowWithoutCaption",
         {{rkThead, {"<th scope=col>Item"}}, {rkTbody, {"<td>Pen"}}},
         "caption-missing@0,1"},
        // Making it thead would give an empty header, or a spanning one.
        {"FirstRowWithAnEmptyCell",
         {kCaption, {rkTbody, {"<td>Item", "<td>"}}, {rkTbody, {"<td>Pen", "<td>100"}}},
         "no-header@0,2"},
        {"FirstRowWithASpan",
         {kCaption, {rkTbody, {"<td colspan=2>Item", "→"}}, {rkTbody, {"<td>Pen", "<td>100"}}},
         "no-header@0,2"},
        {"OnlyOneRow", {kCaption, {rkTbody, {"<td>Item", "<td>Yen"}}}, "no-header@0,2"},
        // A header inside the table, neither in its first row nor in its first column.
        {"HeaderInside",
         {kCaption,
          {rkTbody, {"<td>a", "<td>b", "<td>c"}},
          {rkTbody, {"<td>d", "<th>e", "<td>f"}}},
         "missing-scope@2,3"},
        {"SpanValue", {kCaption, {rkThead, {"<th scope=col colspan=x>A"}}}, "span-value@1,2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        TTableDocument doc;
        LoadHandRows(doc, c.Rows);
        // Checked with default preferences, so no case depends on output settings.
        const std::vector<TFinding> findings =
            CheckAccessibility(doc.Grid(), doc.Model(), TOutputPreferences());
        const auto finding = std::find_if(findings.begin(), findings.end(),
                                          [&](const TFinding& f) { return Place(f) == c.Finding; });
        ASSERT_NE(finding, findings.end()) << testing::PrintToString(Places(findings));
        // rpNone: the finding stays for the user to mend by hand.
        EXPECT_EQ(finding->Repair.Kind, TRepairKind::rpNone);
    }
}
