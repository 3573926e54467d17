// The complete pages a saved file may be: the exact bytes around the markup for each kind, and
// the title they carry.

#include <gtest/gtest.h>

#include <string>

#include "MarkupDocument.h"
#include "MarkupProfile.h"
#include "MarkupOutput.h"
#include "TableDocument.h"

namespace {

// Indent character 9 is the tab, so each nesting level in the expected bytes is one tab.
TOutputPreferences Kind(TMarkupDocument document, bool basic = false) {
    TOutputPreferences preferences;
    preferences.IndentChar = 9;
    preferences.Document = document;
    preferences.BasicTable = basic;
    return preferences;
}

}  // namespace

// Only the wrapping differs between kinds; the title t comes from the file name with its extension
// dropped.
TEST(MarkupDocument, EachKindWrapsTheSameMarkupInItsPage) {
    TTableDocument table;
    table.LoadTableText({"a"}, TDelimiterKind::dkComma);
    const std::string body = "<body>\n\t<table>\n\t\t<tbody>\n\t\t\t<tr><td>a</td></tr>\n"
                             "\t\t</tbody>\n\t</table>\n</body>\n";
    const std::string basicBody = "<body>\n\t<table>\n\t\t<tr><td>a</td></tr>\n\t</table>\n"
                                  "</body>\n";
    const std::string head = "<head>\n\t<meta http-equiv=\"Content-Type\" "
                             "content=\"text/html; charset=UTF-8\" />\n\t<title>t</title>\n"
                             "</head>\n";
    // The basic XHTML page uses the Basic DTD, has no lang attribute on html, and its body has no
    // tbody.
    const struct {
        const char* name;
        TOutputPreferences preferences;
        std::string bytes;
    } cases[] = {
        {"fragment", Kind(TMarkupDocument::mdFragment), body},
        {"xhtml",
         Kind(TMarkupDocument::mdXhtml),
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
         "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
         "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"ja\" lang=\"ja\">\n" +
             head + body + "</html>\n"},
        {"xhtml basic",
         Kind(TMarkupDocument::mdXhtml, true),
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML Basic 1.0//EN\" "
         "\"http://www.w3.org/TR/xhtml-basic/xhtml-basic10.dtd\">\n"
         "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"ja\">\n" +
             head + basicBody + "</html>\n"},
        {"html",
         Kind(TMarkupDocument::mdHtml),
         "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n\t<meta charset=\"UTF-8\" />\n"
         "\t<title>t</title>\n</head>\n" +
             body + "</html>\n"},
    };
    TMarkupWriter writer;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(writer.DocumentBytes(table, c.preferences, "/work/t.html"), c.bytes);
    }
}

// The first caption row in document order gives the title, trimmed of blanks and not escaped; with
// no caption the file name is used.
TEST(MarkupDocument, TheTitleIsTheFirstCaptionElseTheFilesName) {
    TTableDocument table;
    table.LoadTableText({"x", " 人口 & <面積> ", "y", "二つ目"}, TDelimiterKind::dkComma);
    EXPECT_EQ(DocumentTitle(table, "/data/msft.csv"), "msft");
    // Row 4 becomes a caption, so the file name no longer counts.
    table.ApplyRowKind(4, 4, TRowKind::rkCaption);
    EXPECT_EQ(DocumentTitle(table, "/data/msft.csv"), "二つ目");
    // Row 2 comes earlier in the document, so once it is a caption it wins over row 4; the empty
    // path then plays no part.
    table.ApplyRowKind(2, 2, TRowKind::rkCaption);
    EXPECT_EQ(DocumentTitle(table, ""), "人口 & <面積>");

    const struct {
        const char* file;
        const char* title;
    } names[] = {
        {"", "表"},       {"/a/b/report.tar.gz", "report.tar"}, {"plain", "plain"},
        {"/a/.hidden", ".hidden"}, {"/a/dir.d/", "表"},
    };
    // Only the last extension is dropped, a name starting with a dot is kept whole, and an empty
    // name or a path ending in a slash falls back to 表.
    for (const auto& n : names) {
        EXPECT_EQ(DocumentTitle(n.file), n.title) << n.file;
    }
    // Escaped in the page; a tab or line end is a blank, and a control character a title
    // cannot hold is U+FFFD, as in the caption it comes from.
    EXPECT_NE(DocumentStart(Kind(TMarkupDocument::mdHtml), "a&b<c>\x01" "d\te")
                  .find("<title>a&amp;b&lt;c&gt;\xEF\xBF\xBD" "d e</title>"),
              std::string::npos);
    // The title and the caption of a page agree, a control character at either end too.
    for (const std::string& caption : {std::string("a\x01" "b"), std::string("\x1B" "x\x07")}) {
        SCOPED_TRACE(caption);
        TTableDocument captioned;
        captioned.LoadTableText({"c", "d"}, TDelimiterKind::dkComma);
        captioned.SetCellText(1, 1, caption);
        captioned.ApplyRowKind(1, 1, TRowKind::rkCaption);
        const std::string page = TMarkupWriter().DocumentBytes(captioned, Kind(TMarkupDocument::mdHtml), "");
        // Returns the text between the first opening tag and the next closing tag after it.
        const auto between = [&](const std::string& open, const std::string& close) {
            const std::size_t start = page.find(open) + open.size();
            return page.substr(start, page.find(close, start) - start);
        };
        EXPECT_EQ(between("<title>", "</title>"), between("<caption>", "</caption>")) << page;
    }
}

// Each kind's name maps back to that kind; the upper-case "XHTML" and the empty name give no kind.
TEST(MarkupDocument, KindsHaveOneWordEach) {
    for (const TMarkupDocument kind :
         {TMarkupDocument::mdFragment, TMarkupDocument::mdXhtml, TMarkupDocument::mdHtml}) {
        EXPECT_EQ(DocumentKindFromName(DocumentKindName(kind)), kind);
    }
    EXPECT_EQ(DocumentKindFromName("XHTML"), std::nullopt);
    EXPECT_EQ(DocumentKindFromName(""), std::nullopt);
}

// A table that cannot be written makes no page either: the failure comes before any byte.
TEST(MarkupDocument, ABadNameFailsBeforeThePageIsMade) {
    TTableDocument table;
    table.LoadTableText({"a"}, TDelimiterKind::dkComma);
    // The blank in "my div" makes the element name invalid, as in the builder tests.
    table.ApplyRowKind(1, 1, TRowKind::rkBlock, "my div");
    EXPECT_THROW(TMarkupWriter().DocumentBytes(table, Kind(TMarkupDocument::mdHtml), "t.html"),
                 EdomException);
}
