/*
 * Checks the writer's file and text outputs: markup text with CRLF line ends and no body tags, a
 * saved file holding exactly the bytes MarkupBytes gives, and how the indent preferences shape
 * those bytes. GetMarkupText goes through the temporary folder named by TMPDIR, so tests check
 * that the folder is left empty and that a missing folder raises EFCreateError. A failed build
 * must throw before any file changes.
 */
#include "MarkupOutput.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>

#include "DomException.h"
#include "FileErrors.h"
#include "RowRoles.h"
#include "TableDocument.h"
#include "TestEnv.h"

namespace fs = std::filesystem;

namespace {

std::string Slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// True when the folder named by TMPDIR holds nothing, meaning no temporary file was left behind.
bool TempDirIsEmpty() {
    const char* dir = std::getenv("TMPDIR");
    return fs::is_empty(dir);
}

struct OutputFixture : ::testing::Test {
    TTableDocument table;
    TOutputPreferences preferences;
    TMarkupWriter writer;
    void SetUp() override {
        table.LoadTableText({"a,b"}, TDelimiterKind::dkComma);
        preferences.IndentChar = 9;
        // One tab per nesting level.
        preferences.IndentWidth = 1;
    }
};

}  // namespace

TEST_F(OutputFixture, MarkupTextHasCrLfAndNoBodyTags) {
    EXPECT_EQ(writer.GetMarkupText(table, preferences),
              "\r\n"
              "\t<table>\r\n"
              "\t\t<tbody>\r\n"
              "\t\t\t<tr><td>a</td><td>b</td></tr>\r\n"
              "\t\t</tbody>\r\n"
              "\t</table>\r\n"
              "\r\n");
    EXPECT_TRUE(TempDirIsEmpty());
}

TEST_F(OutputFixture, SavedFileHoldsTheStreamBytes) {
    const fs::path path = TestRoot() / "out.html";
    writer.SaveMarkup(table, preferences, path.string());
    EXPECT_EQ(Slurp(path),
              "<body>\n\t<table>\n\t\t<tbody>\n\t\t\t<tr><td>a</td><td>b</td></tr>\n"
              "\t\t</tbody>\n\t</table>\n</body>\n");
}

TEST_F(OutputFixture, IndentUnitsFromThePreferences) {
    struct Case {
        std::uint8_t indentChar;
        int width;
        const char* tableLine;
    };
    // A CR indent character is written as a blank, and a width of zero or less gives no
    // indentation.
    const Case cases[] = {{13, 1, " <table>"},
                          {9, 2, "\t\t<table>"},
                          {13, 0, "<table>"},
                          {13, -4, "<table>"},
                          {'.', 3, "...<table>"}};
    for (const Case& c : cases) {
        preferences.IndentChar = c.indentChar;
        preferences.IndentWidth = c.width;
        const std::string bytes = writer.MarkupBytes(table, preferences);
        // 7 skips "<body>\n", leaving the table's opening line.
        EXPECT_EQ(bytes.substr(7, bytes.find('\n', 7) - 7), c.tableLine) << c.width;
    }
}

TEST_F(OutputFixture, LineBreaksInsideCellsAreLineBreakElements) {
    // The CR survives as a character reference, the line feed is a line break a browser shows.
    table.SetCellText(1, 1, "a\r\nb");
    const std::string text = writer.GetMarkupText(table, preferences);
    EXPECT_NE(text.find("<tr><td>a&#xD;<br />b</td>"), std::string::npos) << text;
}

TEST_F(OutputFixture, FailedBuildTouchesNoFile) {
    table.ApplyRowKind(1, 1, TRowKind::rkBlock, "");
    const fs::path path = TestRoot() / "kept.html";
    // Old content that must survive the failed save.
    std::ofstream(path) << "old";
    EXPECT_THROW(writer.SaveMarkup(table, preferences, path.string()), EdomException);
    EXPECT_THROW(writer.GetMarkupText(table, preferences), EdomException);
    EXPECT_EQ(Slurp(path), "old");
    EXPECT_TRUE(TempDirIsEmpty());
    EXPECT_EQ(writer.DomImplementation().documentCount(), 0u);
}

TEST_F(OutputFixture, UnwritableTemporaryFolderFailsWithTheCreateMessage) {
    // The variable is put back afterwards; ADD_FAILURE, unlike FAIL, does not return, so the
    // restore runs even when no exception comes.
    const std::string saved = std::getenv("TMPDIR");
    setenv("TMPDIR", (TestRoot() / "no-such-folder").c_str(), 1);
    try {
        writer.GetMarkupText(table, preferences);
        ADD_FAILURE() << "no exception";
    } catch (const EFCreateError& e) {
        EXPECT_NE(std::string(e.what()).find("を作成できません"), std::string::npos);
    }
    setenv("TMPDIR", saved.c_str(), 1);
}
