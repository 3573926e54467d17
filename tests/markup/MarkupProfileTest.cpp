// The HTML profile and several row groups, byte for byte, through both writers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MarkupOutput.h"
#include "Stream.h"
#include "TableDocument.h"

namespace {

// A row written as "role|text{attr;attr}|text…": roles summary, caption, thead, tfoot, tbody,
// +tbody (a tbody row that opens a new group) and p (a block); "th:" before a text makes it a
// header cell.
TTableRowContent Row(const std::string& spec) {
    // Builds one row from a spec. For example, "tbody|th:h{abbr=H;scope=row}|d" gives a tbody row
    // with a th cell "h" carrying two attribute lines, and a td cell "d".
    TTableRowContent row;
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Each bar ends a piece, and the remainder after the last bar is added below. "tbody|東京|14"
    // gives {"tbody", "東京", "14"}.
    for (std::size_t bar; (bar = spec.find('|', start)) != std::string::npos; start = bar + 1) {
        parts.push_back(spec.substr(start, bar - start));
    }
    parts.push_back(spec.substr(start));
    const std::string& role = parts.front();
    // Any role not listed, "+tbody" included, becomes a tbody row; `NewGroup` below is what tells
    // "+tbody" apart.
    row.Kind = role == "summary"   ? TRowKind::rkSummary
               : role == "caption" ? TRowKind::rkCaption
               : role == "thead"   ? TRowKind::rkThead
               : role == "tfoot"   ? TRowKind::rkTfoot
               : role == "p"       ? TRowKind::rkBlock
                                   : TRowKind::rkTbody;
    // Only the block role gets an element name; every other role leaves it empty.
    row.ElementName = role == "p" ? "p" : "";
    row.NewGroup = role == "+tbody";
    for (std::size_t i = 1; i < parts.size(); ++i) {
        std::string text = parts[i];
        TTableCell cell;
        if (text.starts_with("th:")) {
            cell.Th = true;
            // Drops "th:" so the text holds only the cell's text and braces.
            text.erase(0, 3);
        }
        if (const std::size_t brace = text.find('{'); brace != std::string::npos) {
            // Assumes the closing brace is the last character. "d{abbr=D;scope=col}" yields
            // "abbr=D;scope=col", and erasing from the brace leaves "d".
            std::string attributes = text.substr(brace + 1, text.size() - brace - 2);
            text.erase(brace);
            std::size_t from = 0;
            // Splits on ";" as the row is split on "|", so each "name=value" becomes one attribute
            // line in spec order.
            for (std::size_t semi; (semi = attributes.find(';', from)) != std::string::npos;
                 from = semi + 1) {
                cell.EditAttributes().push_back(attributes.substr(from, semi - from));
            }
            cell.EditAttributes().push_back(attributes.substr(from));
        }
        // Texts and cells are pushed together, so index i of each describes the same cell.
        row.Texts.push_back(text);
        row.Cells.push_back(cell);
    }
    return row;
}

// One layout with its expected output under both profiles; `Basic` sets the `BasicTable`
// preference.
struct TProfileCase {
    const char* Name;
    std::vector<std::string> Rows;
    bool Basic;
    std::string Xhtml;
    std::string Html;
};

TEST(MarkupProfileTest, EachProfileWritesItsOwnMarkup) {
    // The XHTML 1 output keeps `summary` as a table attribute and writes tfoot before tbody. The
    // HTML output moves the summary into a details element inside the caption, creating a caption
    // if there is none, and writes tfoot last. HTML drops align on the caption and cell, and
    // scope, abbr, WIDTH and nowrap on the td, but keeps align on the p. A basic table writes bare
    // rows in both profiles.
    const TProfileCase cases[] = {
        {"FootSummaryAndCaption",
         {"summary|人口 & 面積", "caption|県別", "thead|th:県{scope=col}|th:人口{scope=col}",
          "tbody|東京|14", "tfoot|計|14"},
         false,
         "<body>\n<table summary=\"人口 &amp; 面積\">\n<caption>県別</caption>\n<thead>\n"
         "<tr><th scope=\"col\">県</th><th scope=\"col\">人口</th></tr>\n</thead>\n<tfoot>\n"
         "<tr><td>計</td><td>14</td></tr>\n</tfoot>\n<tbody>\n<tr><td>東京</td><td>14</td></tr>\n"
         "</tbody>\n</table>\n</body>\n",
         "<body>\n<table>\n<caption>県別<details><summary>表の説明</summary><p>人口 &amp; "
         "面積</p></details></caption>\n<thead>\n"
         "<tr><th scope=\"col\">県</th><th scope=\"col\">人口</th></tr>\n</thead>\n<tbody>\n"
         "<tr><td>東京</td><td>14</td></tr>\n</tbody>\n<tfoot>\n<tr><td>計</td><td>14</td></tr>\n"
         "</tfoot>\n</table>\n</body>\n"},
        {"SummaryWithoutCaptionMakesOne",
         {"summary|説明", "tbody|a"},
         false,
         "<body>\n<table summary=\"説明\">\n<tbody>\n<tr><td>a</td></tr>\n</tbody>\n</table>\n"
         "</body>\n",
         "<body>\n<table>\n<caption><details><summary>表の説明</summary><p>説明</p></details>"
         "</caption>\n<tbody>\n<tr><td>a</td></tr>\n</tbody>\n</table>\n</body>\n"},
        {"ObsoleteAttributesOfTableElementsOnly",
         {"caption|題{align=top;class=c}",
          "tbody|th:h{abbr=H;align=left;scope=row}|d{abbr=D;"
          "scope=col;WIDTH=3;nowrap=nowrap;headers=x}",
          "p|段落{align=center}"},
         false,
         "<body>\n<table>\n<caption align=\"top\" class=\"c\">題</caption>\n<tbody>\n"
         "<tr><th abbr=\"H\" align=\"left\" scope=\"row\">h</th><td abbr=\"D\" scope=\"col\" "
         "WIDTH=\"3\" nowrap=\"nowrap\" headers=\"x\">d</td></tr>\n</tbody>\n</table>\n"
         "<p align=\"center\">段落</p>\n</body>\n",
         "<body>\n<table>\n<caption class=\"c\">題</caption>\n<tbody>\n"
         "<tr><th abbr=\"H\" scope=\"row\">h</th><td headers=\"x\">d</td></tr>\n</tbody>\n"
         "</table>\n<p align=\"center\">段落</p>\n</body>\n"},
        {"NewGroupsOfTheBody",
         {"thead|th:h", "+tbody|1", "tbody|2", "+tbody|3", "tfoot|f", "+tbody|4"},
         false,
         "<body>\n<table>\n<thead>\n<tr><th>h</th></tr>\n</thead>\n<tfoot>\n<tr><td>f</td></tr>\n"
         "</tfoot>\n<tbody>\n<tr><td>1</td></tr>\n<tr><td>2</td></tr>\n</tbody>\n<tbody>\n"
         "<tr><td>3</td></tr>\n</tbody>\n<tbody>\n<tr><td>4</td></tr>\n</tbody>\n</table>\n"
         "</body>\n",
         "<body>\n<table>\n<thead>\n<tr><th>h</th></tr>\n</thead>\n<tbody>\n<tr><td>1</td></tr>\n"
         "<tr><td>2</td></tr>\n</tbody>\n<tbody>\n<tr><td>3</td></tr>\n</tbody>\n<tbody>\n"
         "<tr><td>4</td></tr>\n</tbody>\n<tfoot>\n<tr><td>f</td></tr>\n</tfoot>\n</table>\n"
         "</body>\n"},
        {"BasicTableIgnoresNewGroups",
         {"tbody|1", "+tbody|2", "tfoot|f"},
         true,
         "<body>\n<table>\n<tr><td>1</td></tr>\n<tr><td>2</td></tr>\n<tr><td>f</td></tr>\n"
         "</table>\n</body>\n",
         "<body>\n<table>\n<tr><td>1</td></tr>\n<tr><td>2</td></tr>\n<tr><td>f</td></tr>\n"
         "</table>\n</body>\n"},
    };
    TMarkupWriter writer;
    for (const TProfileCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TTableContent content;
        // The column count is the widest row's field count, found while the rows are parsed.
        content.ColCount = 0;
        for (const std::string& spec : c.Rows) {
            content.Rows.push_back(Row(spec));
            content.ColCount =
                std::max(content.ColCount, static_cast<int>(content.Rows.back().Texts.size()));
        }
        TTableDocument table;
        table.LoadContent(content);
        for (const TOutputProfile profile : {TOutputProfile::opXhtml1, TOutputProfile::opHtml}) {
            TOutputPreferences preferences;
            // No indentation, so the expected strings hold only the newlines the writer puts
            // between elements.
            preferences.IndentWidth = 0;
            preferences.BasicTable = c.Basic;
            preferences.Profile = profile;
            const std::string& expected = profile == TOutputProfile::opHtml ? c.Html : c.Xhtml;
            EXPECT_EQ(writer.MarkupBytes(table, preferences), expected);
            TMemoryStream tree;
            // The tree writer must produce the same bytes as `MarkupBytes` for every case and
            // profile.
            writer.WriteMarkupTree(table, preferences, tree);
            EXPECT_EQ(tree.Data(), expected);
        }
    }
}

}  // namespace
