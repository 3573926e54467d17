// Where a table or a row group starts is decided in one place, and every part that writes,
// lays out or reads markup follows it. Every sequence of up to four row roles (a tbody row that
// opens a new group counting as a role of its own), basic table on and off, in both profiles:
// the streaming writer gives the tree chain's bytes, the layout finds the tables and groups the
// bytes hold in their order, and reading the bytes back gives the same bytes again.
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
                               TRowKind::rkTfoot,   TRowKind::rkTbody,   TRowKind::rkBlock,
                               TRowKind::rkTbody};
constexpr const char* kKindNames[] = {"summary", "caption", "thead", "tfoot",
                                      "tbody",   "block",   "+tbody"};
constexpr int kKindCount = 7;
constexpr int kNewTbody = 6;

// The row-group start tags of the markup, in their order.
std::string GroupTags(const std::string& bytes) {
    std::string tags;
    for (std::size_t at = bytes.find("<t"); at != std::string::npos;
         at = bytes.find("<t", at + 1)) {
        for (const char* name : {"thead>", "tfoot>", "tbody>"}) {
            if (bytes.compare(at + 1, 6, name) == 0) {
                tags += std::string(name, 5) + " ";
            }
        }
    }
    return tags;
}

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
            for (int k = 0; k < kKindCount; ++k) {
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
    ASSERT_EQ(sequences.size(), 7u + 49u + 343u + 2401u);
    for (const int mode : {0, 1, 2, 3}) {
        TOutputPreferences preferences;
        const bool basic = mode % 2 == 1;
        preferences.BasicTable = basic;
        preferences.Profile = mode < 2 ? TOutputProfile::opXhtml1 : TOutputProfile::opHtml;
        for (const std::vector<int>& sequence : sequences) {
            std::string name =
                std::string(mode < 2 ? "xhtml1 " : "html ") + (basic ? "basic:" : "groups:");
            TTableContent content;
            content.ColCount = 2;
            for (std::size_t r = 0; r < sequence.size(); ++r) {
                name += std::string(" ") + kKindNames[sequence[r]];
                TTableRowContent& row = content.Rows.emplace_back();
                row.Kind = kKinds[sequence[r]];
                row.NewGroup = sequence[r] == kNewTbody;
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
            std::string groups;
            for (const TMarkupTable& laidOut : layout.Tables()) {
                for (const TMarkupGroup& group : laidOut.Groups) {
                    groups += std::string(GroupName(group.Kind)) + " ";
                }
            }
            if (!basic) {
                ASSERT_EQ(groups, GroupTags(bytes));
            }
            if (preferences.Profile == TOutputProfile::opHtml) {
                ASSERT_EQ(Count(bytes, "summary="), 0u);
            }

            const TMarkupReadResult read =
                ReadParsedMarkup(ParseMarkup(bytes), {preferences.EmptyCells});
            EXPECT_EQ(LeftOutMessage(read.LeftOut), "");
            TTableDocument reopened;
            reopened.LoadContent(read.Content);
            ASSERT_EQ(writer.MarkupBytes(reopened, preferences), bytes);
        }
    }
}

}  // namespace
