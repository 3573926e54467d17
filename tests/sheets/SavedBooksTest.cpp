#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SheetTestSupport.h"

using ::testing::ElementsAre;

// Books saved by LibreOffice Calc (fixtures/calc.*, from the book make_source.c writes): a real
// writer's quirks (its styles, its shared strings, the view it leaves out when it runs without a
// window) read to the same table in both formats.
TEST(SavedBooks, LibreOfficeBooksReadAlike) {
    using TRows = std::vector<std::vector<std::string>>;
    const TRows expected = {
        {"支店", "日付", "売上", "率"},
        {"東京", "2024/3/5", "1,234,567", "25.6%"},
        {"↓", "2024/3/6", "89", "100.0%"},
        {"大阪\n梅田", "地図", "-4,500", ""},
    };
    for (const char* name : {"calc.xlsx", "calc.ods"}) {
        SCOPED_TRACE(name);
        const std::string path = std::string(QUILLET_SHEET_FIXTURES) + "/" + name;
        TSheetBook book(ReadFileBytes(path), path);
        EXPECT_EQ(book.SheetNames(), (std::vector<std::string>{"表紙", "売上"}));
        const TSheetReadResult read = book.Read(book.FindSheet("売上"));
        EXPECT_EQ(Texts(read.Content), expected);
        EXPECT_THAT(Attributes(read.Content, 1, 0), ElementsAre("rowspan=2"));
        EXPECT_EQ(read.Content.Rows[3].Cells[1].Href(), "https://example.com/osaka");
        EXPECT_THAT(read.LeftOut, ElementsAre("非表示の行 1 行"));
    }
}
