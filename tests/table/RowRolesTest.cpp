/*
 * Tests how row roles act on a TTableDocument: ApplyRowKind sets each row's kind and the caption
 * shown in fixed column 0, and ApplyTheadRule marks every cell of its rows as Th and, when asked,
 * writes scope=col over any scope attribute. The fixture loads five rows of three cells and reads
 * captions from the grid and cells from the document.
 */
#include "RowRoles.h"

#include <gtest/gtest.h>

#include "AttributeList.h"
#include "TableTestSupport.h"

namespace {

struct RowRolesFixture : ::testing::Test {
    TTableDocument doc;

    RowRolesFixture() {
        doc.LoadTableText({"a,b,c", "d,e,f", "g,h,i", "j,k,l", "m,n,o"}, TDelimiterKind::dkComma);
    }
    const TTableCell& Cell(int col, int row) const { return *FindCell(doc, col, row); }
    std::vector<std::string> Captions() const {
        std::vector<std::string> captions;
        // Row 0 is the fixed header row, so captions start at grid row 1.
        for (int r = 1; r < doc.Grid().RowCount(); ++r) {
            captions.push_back(doc.Grid().Cells(0, r));
        }
        return captions;
    }
};

}  // namespace

TEST_F(RowRolesFixture, TheadRuleMarksWholeRowsAndTheKindFollows) {
    struct Case {
        const char* name;
        bool th;
        bool scope;
    };
    const Case cases[] = {
        {"ThAndScope", true, true}, {"ThOnly", true, false}, {"KindOnly", false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case reloads the text, so marks from the previous case don't carry over.
        doc.LoadTableText({"a,b,c", "d,e,f", "g,h,i", "j,k,l", "m,n,o"}, TDelimiterKind::dkComma);
        // The upper-case SCOPE key shows the rule replaces a scope attribute whatever its case,
        // keeping the other attributes in their place.
        SetCellAttributes(doc, 2, 3, {"SCOPE=row", "id=x"});
        if (c.th) {
            doc.ApplyTheadRule(2, 4, c.scope);
        }
        doc.ApplyRowKind(2, 4, TRowKind::rkThead);
        EXPECT_EQ(Captions(), (std::vector<std::string>{"", "thead", "thead", "thead", ""}));
        for (int r = 1; r <= 5; ++r) {
            // Model().Row takes a zero-based index while the grid row r counts from 1.
            EXPECT_EQ(doc.Model().Row(r - 1).Kind,
                      r >= 2 && r <= 4 ? TRowKind::rkThead : TRowKind::rkTbody);
            for (int col = 1; col <= 3; ++col) {
                const bool marked = c.th && r >= 2 && r <= 4;
                EXPECT_EQ(Cell(col, r).Th, marked) << col << "," << r;
                // Cell (2,3) is checked after the loop because it starts with attributes of its
                // own.
                if (col != 2 || r != 3) {
                    EXPECT_EQ(AttributeValue(Cell(col, r).Attributes(), "scope"),
                              marked && c.scope ? "col" : "");
                }
            }
        }
        EXPECT_EQ(Cell(2, 3).Attributes(), c.scope ? (TAttributeLines{"scope=col", "id=x"})
                                                 : (TAttributeLines{"SCOPE=row", "id=x"}));
    }
}

TEST_F(RowRolesFixture, KindsAndTheirCaptions) {
    doc.ApplyRowKind(1, 1, TRowKind::rkSummary);
    doc.ApplyRowKind(2, 2, TRowKind::rkCaption);
    doc.ApplyRowKind(3, 3, TRowKind::rkTfoot);
    doc.ApplyRowKind(4, 5, TRowKind::rkBlock, "d");
    EXPECT_EQ(Captions(), (std::vector<std::string>{"@summary", "caption", "tfoot", "d", "d"}));
    // Only the last name given, div, remains for the block rows.
    for (const char* typed : {"di", "div"}) {
        doc.ApplyRowKind(4, 5, TRowKind::rkBlock, typed);
    }
    doc.ApplyRowKind(3, 3, TRowKind::rkTbody);
    // A block row given an empty element name shows an empty caption.
    doc.ApplyRowKind(5, 5, TRowKind::rkBlock, "");
    EXPECT_EQ(Captions(), (std::vector<std::string>{"@summary", "caption", "", "div", ""}));

    // Another kind keeps the element name for later, without showing it.
    doc.ApplyRowKind(4, 4, TRowKind::rkThead);
    EXPECT_EQ(doc.Model().Row(3).ElementName, "div");
    EXPECT_EQ(Captions()[3], "thead");
}

// Before any load the document still has one data row, which takes kinds and the thead rule like
// any other, while row 2 doesn't exist.
TEST(RowRolesBeforeLoad, TheOneRowOfAnEmptyWindowTakesRoles) {
    TTableDocument doc;
    doc.ApplyRowKind(1, 1, TRowKind::rkCaption);
    ASSERT_NE(FindRow(doc, 1), nullptr);
    EXPECT_EQ(FindRow(doc, 1)->Kind, TRowKind::rkCaption);
    EXPECT_EQ(doc.Grid().Cells(0, 1), "caption");

    doc.ApplyTheadRule(1, 1, true);
    doc.ApplyRowKind(1, 1, TRowKind::rkThead);
    ASSERT_NE(FindRow(doc, 1), nullptr);
    EXPECT_EQ(FindRow(doc, 1)->Kind, TRowKind::rkThead);
    EXPECT_EQ(doc.Grid().Cells(0, 1), "thead");
    EXPECT_TRUE(FindCell(doc, 1, 1)->Th);
    EXPECT_TRUE(ModelCoversGrid(doc));
    EXPECT_EQ(FindRow(doc, 2), nullptr);
}
