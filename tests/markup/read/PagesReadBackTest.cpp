// Every page a table may be saved as reads back to the same table, and the recovery file keeps
// where its table came from, whatever characters the path holds.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "CellMerging.h"
#include "MarkupOutput.h"
#include "MarkupParser.h"
#include "RandomTable.h"
#include "RecoveryMarkup.h"
#include "RecoveryMarkupReader.h"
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

// The recovery file is written from the document as it stands, whatever it holds, in one go or
// a row at a time: names no markup can hold (attribute names and block elements) come back as
// they were.
TEST(PagesReadBack, TheRecoveryFileCarriesWhatTheMarkupCannotHold) {
    const auto isGroup = [](TRowKind kind) {
        return kind == TRowKind::rkThead || kind == TRowKind::rkTfoot || kind == TRowKind::rkTbody;
    };
    int written = 0;
    for (unsigned seed = 1; seed <= 1500; ++seed) {
        TRandomTable random(seed);
        TTableContent content = random.Content();
        for (TTableRowContent& row : content.Rows) {
            // Summary rows next to each other give the one summary attribute: the file holds
            // their texts, not their rows.
            if (row.Kind == TRowKind::rkSummary) {
                row.Kind = TRowKind::rkTbody;
            }
            if (random.Chance(20)) {
                row.ElementName = random.Pick({"1p", "a b", "", "p"});
            }
            for (TTableCell& cell : row.Cells) {
                if (random.Chance(10)) {
                    cell.EditAttributes().push_back(random.Pick({"1x=2", "a b=c", "=v", "ok=1"}));
                }
            }
        }
        TTableDocument table;
        table.LoadContent(content);
        random.Merge(table);
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::string bytes;
        try {
            bytes = RecoveryMarkup(table, {});
        } catch (const EdomException&) {
            continue;  // a span typed by hand that the markup cannot hold
        }
        ++written;
        // Written a row at a time, as the window keeps it between its events: the same bytes.
        TRecoveryMarkupWriter stepped(table, {});
        while (!stepped.WriteRows(1 + seed % 2)) {
        }
        ASSERT_EQ(stepped.TakeBytes(), bytes);
        TTableDocument back;
        back.LoadContent(ReadRecoveryMarkup(bytes));
        const TTableContent was = table.Content();
        const TTableContent is = back.Content();
        ASSERT_EQ(is.Rows.size(), was.Rows.size());
        for (std::size_t r = 0; r < was.Rows.size(); ++r) {
            const TTableRowContent& a = was.Rows[r];
            const TTableRowContent& b = is.Rows[r];
            if (b.Kind != a.Kind) {
                continue;
            }
            if (a.Kind == TRowKind::rkBlock) {
                EXPECT_EQ(b.ElementName, a.ElementName) << "row " << r;
            }
            for (std::size_t c = 0; c < a.Cells.size() && isGroup(a.Kind); ++c) {
                if (a.Cells[c].Cover != TCellCover::ccNone) {
                    continue;  // not written: the merged cell stands for it
                }
                for (const std::string& line : a.Cells[c].Attributes()) {
                    if (line == "1x=2" || line == "a b=c" || line == "=v") {
                        const auto& lines = b.Cells[c].Attributes();
                        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end())
                            << "row " << r << ", cell " << c << ": " << line;
                    }
                }
            }
        }
    }
    EXPECT_GT(written, 1000);
}
