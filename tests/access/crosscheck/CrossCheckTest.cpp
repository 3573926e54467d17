// The accessibility check finds what axe-core (in jsdom) and the Nu HTML checker find in the
// tables it checks (a corpus of marked-up tables and the other programs' tables the reader's
// tests read): every table finding of either, on a page written in the HTML profile, has
// a finding of the check at the same cell (or on its row, or in its table, where they name no
// cell). Each checker starts once for the whole corpus.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "AccessibilityCheck.h"
#include "MarkupOutput.h"
#include "MarkupParser.h"
#include "MarkupTableSupport.h"
#include "TableDocument.h"
#include "TestEnv.h"

namespace {

using enum TRowKind;

struct TCorpusCase {
    const char* Name;
    std::vector<THandRow> Rows;
};

// Sound tables ("sound-"), tables with each fault the checkers know, and tables with faults
// only the check looks for ("ours-").
const std::vector<TCorpusCase>& Corpus() {
    static const std::vector<TCorpusCase> corpus = {
        {"sound-simple",
         {{rkCaption, {"<td>価格"}},
          {rkThead, {"<th scope=col>品目", "<th scope=col>円"}},
          {rkTbody, {"<td>ペン", "<td>100"}},
          {rkTbody, {"<td>インク", "<td>200"}}}},
        {"sound-row-groups",
         {{rkSummary, {"<td>支店ごとの上期と下期"}},
          {rkCaption, {"<td>売上"}},
          {rkThead, {"<th scope=col>支店", "<th scope=col>上期", "<th scope=col>下期"}},
          {rkTbody, {"<th scope=rowgroup colspan=3>東", "→", "→"}},
          {rkTbody, {"<th scope=row>東京", "<td>10", "<td>12"}},
          {rkTbody, {"<th scope=rowgroup colspan=3 id=w>西", "→", "→"}},
          {rkTbody, {"<th scope=row>大阪", "<td>8", "<td headers=w>9"}},
          {rkTfoot, {"<th scope=row>計", "<td>18", "<td>21"}}}},
        {"sound-links-and-blocks",
         {{rkBlock, {"<td>前の段落"}},
          {rkCaption, {"<td>リンク"}},
          {rkThead, {"<th scope=col>名前", "<th scope=col>値"}},
          {rkTbody, {"<td em>a", "<td class=n>1"}},
          {rkBlock, {"<td>後の段落"}}}},
        {"fake-caption",
         {{rkTbody, {"<td colspan=3>表の題", "→", "→"}},
          {rkThead, {"<th scope=col>A", "<th scope=col>B", "<th scope=col>C"}},
          {rkTbody, {"<td>1", "<td>2", "<td>3"}},
          {rkTbody, {"<td>4", "<td>5", "<td>6"}}}},
        {"headers-faults",
         {{rkCaption, {"<td>headers"}},
          {rkThead, {"<th scope=col id=a>A", "<th scope=col>B", "<th scope=col>C"}},
          {rkTbody, {"<td headers=zz>1", "<td id=d>2", "<td headers=d>3"}},
          {rkTbody, {"<td>4", "<td>5", "<td>6"}}}},
        {"header-faults",
         {{rkCaption, {"<td>見出し"}},
          {rkThead, {"<th scope=col>A", "<th scope=col>", "<th scope=colx>C"}},
          {rkTbody, {"<td>1", "<td>2", "<td scope=row>3"}},
          {rkTbody, {"<th scope=row>x", "<th scope=row>y", "<th scope=row>z"}}}},
        {"cells-without-headers",
         {{rkCaption, {"<td>行見出し"}},
          {rkTbody, {"<th scope=row>A", "<td>1", "<td>2"}},
          {rkTbody, {"<td>B", "<td>3", "<td>4"}},
          {rkTbody, {"<td>C", "<td>5", "<td>6"}}}},
        {"model-faults",
         {{rkCaption, {"<td>形"}},
          {rkThead, {"<th scope=col>A", "<th scope=col>B", "<th scope=col>C"}},
          {rkTbody, {"<td rowspan=2>1", "<td rowspan=2>2", "<td rowspan=2>3"}},
          {rkTbody, {"↓", "↓", "↓"}},
          {rkTbody, {"<td>4", "→", "<td>6"}},
          {rkTbody, {"<td>7", "<td rowspan=3>8", "<td>9"}}}},
        {"columns-covered",
         {{rkCaption, {"<td>列"}},
          {rkThead, {"<th scope=col colspan=2>A", "→", "<th scope=col>B"}},
          {rkTbody, {"<td colspan=2>1", "→", "<td>2"}}}},
        {"attribute-faults",
         {{rkCaption, {"<td scope=col>属性"}},
          {rkThead, {"<th scope=col clas=x>A", "<th scope=col onclik=y>B"}},
          {rkTbody, {"<td>1", "<td>2"}},
          {rkBlock, {"<td scope=row>段落"}}}},
        // Only the check finds these: no th at all, a first row that reads as headers.
        {"ours-office-like",
         {{rkTbody, {"<td em>品目", "<td em>数量", "<td em>金額"}},
          {rkTbody, {"<td>ペン", "<td>3", "<td>300"}},
          {rkTbody, {"<td>ノート", "<td>2", "<td>400"}}}},
    };
    return corpus;
}

// Where the output puts a table's cells: rows in document order, each with its cells' grid
// columns, and every grid row the table takes.
struct TTablePlaces {
    std::vector<std::pair<int, std::vector<int>>> Rows;  // grid row, grid columns
    std::set<int> GridRows;
};

std::vector<TTablePlaces> Places(const TTableLayout& layout) {
    std::vector<TTablePlaces> places;
    for (const TMarkupTable& table : layout.Tables()) {
        TTablePlaces& t = places.emplace_back();
        t.GridRows.insert(table.FirstRow);
        if (table.HasSummary) {
            t.GridRows.insert(table.SummaryRow);
        }
        for (const auto& caption : table.Captions) {
            t.GridRows.insert(caption.first);
        }
        for (const TMarkupGroup& group : table.Groups) {
            for (const TMarkupRow& row : group.Rows) {
                std::vector<int> cols;
                for (const TMarkupCell& cell : row.Cells) {
                    cols.push_back(cell.GridCol);
                }
                t.Rows.emplace_back(row.GridRow, std::move(cols));
                t.GridRows.insert(row.GridRow);
            }
        }
    }
    return places;
}

struct TPage {
    std::string Name;
    std::string Path;
    std::string Bytes;
    std::vector<TTablePlaces> Tables;
    std::vector<TFinding> Findings;
};

// What another checker found, at a grid cell (Col 0: the row) or in a whole table (Row 0).
struct TOutside {
    std::string Checker;
    std::string Rule;
    int Table = 0;
    int Col = 0;
    int Row = 0;
};

bool Matched(const TPage& page, const TOutside& outside) {
    const std::set<int>& rows = page.Tables.at(outside.Table - 1).GridRows;
    return std::any_of(page.Findings.begin(), page.Findings.end(), [&](const TFinding& f) {
        if (outside.Row == 0) {
            return rows.count(f.Row) > 0;
        }
        return f.Row == outside.Row && (f.Col == 0 || outside.Col == 0 || f.Col == outside.Col);
    });
}

std::string RunCommand(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return output;
    }
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, n);
    }
    const int status = pclose(pipe);
    EXPECT_EQ(status, 0) << command << "\n" << output;
    return output;
}

std::string Quoted(const std::string& text) {
    return "'" + text + "'";
}

// The characters of a line up to a byte offset, as the Nu checker counts columns.
int ColumnOf(const std::string& line, std::size_t offset) {
    int column = 1;
    for (std::size_t i = 0; i < offset; ++i) {
        column += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
    }
    return column;
}

// The Nu checker's finding at line and column of a page, placed on the table's cells.
std::optional<TOutside> PlaceNu(const TPage& page, int line, int column) {
    std::istringstream lines(page.Bytes);
    std::string text;
    int table = 0;
    int tr = -1;
    for (int n = 1; std::getline(lines, text); ++n) {
        if (text.find("<table") != std::string::npos) {
            ++table;
            tr = -1;
        }
        if (text.find("<tr>") != std::string::npos) {
            ++tr;
        }
        if (n != line) {
            continue;
        }
        if (table == 0) {
            return std::nullopt;
        }
        TOutside outside{"Nu", {}, table, 0, 0};
        if (tr < 0 || text.find("<tr>") == std::string::npos) {
            return outside;  // the table as a whole
        }
        const auto& [gridRow, cols] = page.Tables.at(table - 1).Rows.at(tr);
        outside.Row = gridRow;
        int cell = 0;
        for (std::size_t at = text.find("<t"); at != std::string::npos;
             at = text.find("<t", at + 1)) {
            if (text.compare(at, 4, "<td>") != 0 && text.compare(at, 4, "<td ") != 0 &&
                text.compare(at, 4, "<th>") != 0 && text.compare(at, 4, "<th ") != 0) {
                continue;
            }
            if (ColumnOf(text, at) == column) {
                outside.Col = cols.at(cell);
            }
            ++cell;
        }
        return outside;
    }
    return std::nullopt;
}

}  // namespace

TEST(CrossCheck, TheCheckFindsWhatAxeCoreAndTheNuCheckerFind) {
    ASSERT_TRUE(std::filesystem::exists(QUILLET_NODE_MODULES "/axe-core/axe.min.js"))
        << "axe-core is not installed under " QUILLET_NODE_MODULES " (scripts/test.sh installs it)";
    ASSERT_TRUE(std::filesystem::exists(QUILLET_VNU_JAR))
        << "the Nu HTML checker is not at " QUILLET_VNU_JAR " (scripts/test.sh installs it)";
    TOutputPreferences preferences;
    preferences.Profile = TOutputProfile::opHtml;
    preferences.Document = TMarkupDocument::mdHtml;
    preferences.IndentChar = 9;
    preferences.HeadersIds = true;
    TMarkupWriter writer;
    std::vector<TPage> pages;
    std::string pageList;
    const auto addPage = [&](const std::string& name, const TTableDocument& table) {
        TPage& page = pages.emplace_back();
        page.Name = name;
        page.Path = (TestRoot() / (name + ".html")).string();
        page.Bytes = writer.DocumentBytes(table, preferences, page.Path);
        std::ofstream(page.Path, std::ios::binary) << page.Bytes;
        page.Tables = Places(LayoutTables(table.Grid(), table.Model(), preferences));
        page.Findings = CheckAccessibility(table.Grid(), table.Model(), preferences);
        pageList += " " + Quoted(page.Path);
    };
    for (const TCorpusCase& c : Corpus()) {
        TTableDocument table;
        LoadHandRows(table, c.Rows);
        addPage(c.Name, table);
    }
    // The tables of other programs that the reader's tests read, cleaned and as they came.
    const std::pair<const char*, bool> foreign[] = {
        {"calc", false},     {"calc", true},  {"pandoc", false},    {"pandoc", true},
        {"fragment", false}, {"sjis", false}, {"utf8-meta", false}, {"malformed", false}};
    for (const auto& [file, keep] : foreign) {
        std::ifstream in(std::string(QUILLET_TEST_DATA) + "/markup/" + file + ".html",
                         std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        ASSERT_FALSE(bytes.str().empty()) << file;
        TTableDocument table;
        table.LoadContent(ReadParsedMarkup(ParseMarkup(bytes.str()), {" ", keep}).Content);
        addPage(std::string("foreign-") + file + (keep ? "-kept" : ""), table);
    }
    const auto pageOf = [&](const std::string& path) -> TPage& {
        for (TPage& page : pages) {
            if (path.ends_with(page.Path)) {
                return page;
            }
        }
        throw std::runtime_error("no page " + path);
    };

    std::vector<std::pair<TPage*, TOutside>> outsides;
    std::istringstream axe(RunCommand("node " + Quoted(QUILLET_AXE_SCRIPT) + " " +
                                      Quoted(QUILLET_NODE_MODULES) + pageList + " 2>&1"));
    for (std::string line; std::getline(axe, line);) {
        std::istringstream fields(line);
        std::string path, rule, table, where;
        std::getline(fields, path, '\t');
        std::getline(fields, rule, '\t');
        std::getline(fields, table, '\t');
        std::getline(fields, where, '\t');
        TPage& page = pageOf(path);
        TOutside outside{"axe-core", rule, std::stoi(table), 0, 0};
        if (const std::size_t dot = where.find('.'); dot != std::string::npos) {
            const auto& [gridRow, cols] =
                page.Tables.at(outside.Table - 1).Rows.at(std::stoul(where.substr(0, dot)));
            outside.Row = gridRow;
            outside.Col = cols.at(std::stoul(where.substr(dot + 1)));
        }
        outsides.emplace_back(&page, outside);
    }

    // Errors and warnings only: the notes on the XML syntax's closing slash are information.
    const std::regex nuLine(
        R"re("file:([^"]*)":(\d+)\.(\d+)-\d+\.\d+: (error|warning|info warning): (.*))re");
    std::istringstream nu(RunCommand("java -jar " + Quoted(QUILLET_VNU_JAR) + " --format gnu" +
                                     pageList + " 2>&1; true"));
    for (std::string line; std::getline(nu, line);) {
        std::smatch match;
        if (!std::regex_match(line, match, nuLine)) {
            continue;
        }
        TPage& page = pageOf(match[1]);
        std::optional<TOutside> outside = PlaceNu(page, std::stoi(match[2]), std::stoi(match[3]));
        ASSERT_TRUE(outside) << "a finding outside the tables: " << line;
        outside->Rule = match[5];
        outsides.emplace_back(&page, *outside);
    }

    std::cout << outsides.size() << " findings of axe-core and the Nu checker in " << pages.size()
              << " pages\n";
    std::set<std::string> pagesWithFindings;
    for (const auto& [page, outside] : outsides) {
        pagesWithFindings.insert(page->Name);
        EXPECT_TRUE(Matched(*page, outside))
            << page->Name << ": " << outside.Checker << " found \"" << outside.Rule
            << "\" in table " << outside.Table << " at (" << outside.Col << ", " << outside.Row
            << "), the check found nothing there";
    }
    // The corpus means something: the faulty tables gave the others something to find, and
    // the sound ones, which the check passes, gave them nothing.
    for (const TPage& page : pages) {
        const bool sound = page.Name.starts_with("sound-");
        const bool ours = page.Name.starts_with("ours-");
        if (page.Name.starts_with("foreign-")) {
            continue;  // whatever the others find there, the check has found it too
        }
        EXPECT_EQ(pagesWithFindings.count(page.Name) > 0, !sound && !ours) << page.Name;
        if (!sound) {
            EXPECT_FALSE(page.Findings.empty()) << page.Name;
        }
        if (sound) {
            for (const TFinding& f : page.Findings) {
                EXPECT_EQ(f.Severity, TSeverity::svInfo)
                    << page.Name << ": " << f.Rule << " at (" << f.Col << ", " << f.Row << ")";
            }
        }
    }
}
