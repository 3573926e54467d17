// Every page a table may be saved as reads back to the same table, and the recovery file keeps
// where its table came from, whatever characters the path holds.

#include <gtest/gtest.h>

#include <string>

#include "CellMerging.h"
#include "MarkupOutput.h"
#include "MarkupParser.h"
#include "RecoveryMarkup.h"
#include "TableDocument.h"

namespace {

void MarkUp(TTableDocument& table) {
    table.LoadTableText({"説明", "人口の表", "県,人口", "東京,14", "計,14", "注"},
                        TDelimiterKind::dkComma);
    table.ApplyRowKind(1, 1, TRowKind::rkSummary);
    table.ApplyRowKind(2, 2, TRowKind::rkCaption);
    table.ApplyTheadRule(3, 3, true);
    table.ApplyRowKind(3, 3, TRowKind::rkThead);
    table.ApplyRowKind(5, 5, TRowKind::rkTfoot);
    table.ApplyRowKind(6, 6, TRowKind::rkBlock, "p");
    table.SetCellsHref({1, 4, 1, 4}, "tokyo.html");
}

}  // namespace

TEST(PagesReadBack, EveryKindGivesTheSameTableAndLeavesNothingOut) {
    for (const bool basic : {false, true}) {
        for (const TOutputProfile profile : {TOutputProfile::opXhtml1, TOutputProfile::opHtml}) {
            for (const TMarkupDocument kind :
                 {TMarkupDocument::mdFragment, TMarkupDocument::mdXhtml, TMarkupDocument::mdHtml}) {
                SCOPED_TRACE(std::to_string(static_cast<int>(kind)) + (basic ? " basic" : ""));
                TTableDocument table;
                MarkUp(table);
                TOutputPreferences preferences;
                preferences.BasicTable = basic;
                preferences.Profile = profile;
                preferences.Document = kind;
                TMarkupWriter writer;
                const std::string page = writer.DocumentBytes(table, preferences, "/d/人口.html");
                const TMarkupReadResult read = ReadMarkup(page, preferences.EmptyCells);
                EXPECT_TRUE(read.LeftOut.empty());
                TTableDocument back;
                back.LoadContent(read.Content);
                EXPECT_EQ(writer.DocumentBytes(back, preferences, "/d/人口.html"), page);
            }
        }
    }
}

TEST(PagesReadBack, TheRecoveryFileKeepsItsOrigin) {
    TTableDocument table;
    MarkUp(table);
    const TRecoveryOrigin origins[] = {
        {},
        {"/home/u/prices.csv", "", false},
        {"", "", true},
        {"/tmp/a \"b\" ?> <c> & 100%.html", "/tmp/a \"b\" ?> <c> & 100%.html", false},
        {"/tmp/改行\nと\tタブ.csv", "/tmp/%41.html", false},
    };
    for (const TRecoveryOrigin& origin : origins) {
        SCOPED_TRACE(origin.FileName);
        const std::string bytes = RecoveryMarkup(table, origin);
        EXPECT_EQ(ReadRecoveryOrigin(bytes), origin);
        TTableDocument back;
        back.LoadContent(ReadRecoveryMarkup(bytes));
        EXPECT_EQ(RecoveryMarkup(back, origin), bytes);
    }
    EXPECT_EQ(ReadRecoveryOrigin("<body>\n</body>\n"), TRecoveryOrigin());
}

// The recovery file keeps every row's new-group mark as it was, also where the markup shows
// none (a mark that changes nothing) or would show one of its own (a body after a foot).
TEST(PagesReadBack, TheRecoveryFileKeepsTheNewGroupMarks) {
    TTableDocument table;
    table.LoadTableText({"h", "1", "2", "3", "f", "4", "5"}, TDelimiterKind::dkComma);
    table.ApplyRowKind(1, 1, TRowKind::rkThead);
    table.ApplyRowKind(5, 5, TRowKind::rkTfoot);
    table.SetRowsNewGroup(1, 2, true);  // a head and the first body: marks that change nothing
    table.SetRowsNewGroup(4, 4, true);
    const std::string bytes = RecoveryMarkup(table, {});
    TTableDocument back;
    back.LoadContent(ReadRecoveryMarkup(bytes));
    std::vector<bool> marks;
    for (const TTableRow* row : back.Model().RowList()) {
        marks.push_back(row->NewGroup);
    }
    EXPECT_EQ(marks, (std::vector<bool>{true, true, false, true, false, false, false}));
    EXPECT_EQ(RecoveryMarkup(back, {}), bytes);
}
