// Where a table or a row group starts is decided in one place, and every part that writes,
// lays out or reads markup follows it. Every sequence of up to four row roles, basic table on
// and off: the streaming writer gives the tree chain's bytes, the layout finds the tables and
// groups the bytes hold, and reading the bytes back gives the same bytes again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MarkupOutput.h"
#include "MarkupParser.h"
#include "Stream.h"
#include "TableDocument.h"
#include "TableLayout.h"

namespace {

constexpr TRowKind kKinds[] = {TRowKind::rkSummary, TRowKind::rkCaption, TRowKind::rkThead,
                               TRowKind::rkTfoot,   TRowKind::rkTbody,   TRowKind::rkBlock};
constexpr const char* kKindNames[] = {"summary", "caption", "thead", "tfoot", "tbody", "block"};

std::size_t Count(const std::string& text, const std::string& what) {
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
        ++count;
    }
    return count;
}

// Every sequence of length 1 … maxLength, as indexes into kKinds.
std::vector<std::vector<int>> Sequences(int maxLength) {
    std::vector<std::vector<int>> all;
    std::vector<std::vector<int>> previous = {{}};
    for (int length = 1; length <= maxLength; ++length) {
        std::vector<std::vector<int>> next;
        for (const std::vector<int>& prefix : previous) {
            for (int k = 0; k < 6; ++k) {
                next.push_back(prefix);
                next.back().push_back(k);
            }
        }
        all.insert(all.end(), next.begin(), next.end());
        previous = std::move(next);
    }
    return all;
}

TEST(RowKindSequencesTest, WritersLayoutAndReaderAgreeOnWhereTablesAndGroupsStart) {
    TMarkupWriter writer;
    const std::vector<std::vector<int>> sequences = Sequences(4);
    ASSERT_EQ(sequences.size(), 6u + 36u + 216u + 1296u);
    for (const bool basic : {false, true}) {
        TOutputPreferences preferences;
        preferences.BasicTable = basic;
        for (const std::vector<int>& sequence : sequences) {
            std::string name = basic ? "basic:" : "groups:";
            TTableContent content;
            content.ColCount = 2;
            for (std::size_t r = 0; r < sequence.size(); ++r) {
                name += std::string(" ") + kKindNames[sequence[r]];
                TTableRowContent& row = content.Rows.emplace_back();
                row.Kind = kKinds[sequence[r]];
                row.ElementName = "p";
                row.Texts = {"r" + std::to_string(r + 1), ""};
                row.Cells.resize(2);
            }
            SCOPED_TRACE(name);
            TTableDocument table;
            table.LoadContent(content);

            TMemoryStream tree;
            writer.WriteMarkupTree(table, preferences, tree);
            const std::string bytes = writer.MarkupBytes(table, preferences);
            ASSERT_EQ(bytes, tree.Data());

            const TTableLayout layout = LayoutTables(table.Grid(), table.Model(), preferences);
            ASSERT_EQ(layout.Tables().size(), Count(bytes, "<table"));
            std::size_t groups = 0;
            for (const TMarkupTable& laidOut : layout.Tables()) {
                groups += laidOut.Groups.size();
            }
            if (!basic) {
                ASSERT_EQ(groups,
                          Count(bytes, "<thead>") + Count(bytes, "<tfoot>") + Count(bytes, "<tbody>"));
            }

            const TMarkupReadResult read = ReadParsedMarkup(ParseMarkup(bytes), {preferences.EmptyCells});
            EXPECT_EQ(LeftOutMessage(read.LeftOut), "");
            TTableDocument reopened;
            reopened.LoadContent(read.Content);
            ASSERT_EQ(writer.MarkupBytes(reopened, preferences), bytes);
        }
    }
}

}  // namespace
