// Our Markdown, CSV, TSV and JSON read back by the readers people use (pandoc, Python's csv and
// json), and our LaTeX compiled by pdflatex: each must give back the cells we wrote.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "ExportSource.h"
#include "MarkupTableSupport.h"
#include "TableDocument.h"
#include "TestEnv.h"

namespace {

using enum TRowKind;
using TCells = std::vector<std::vector<std::string>>;

struct TReadBackCase {
    const char* Name;
    std::vector<THandRow> Rows;
    // HeadRows is the number of head rows, written for the script to read.
    TCells Cells;  // every slot, a span's text in its first slot only
    int HeadRows = 0;
    // Empty for cases without spans; only then is no filled file written.
    TCells Filled;  // with spans: every slot with its span's text
};

const std::vector<TReadBackCase>& ReadBackCases() {
    // Built once on first call and shared by every use.
    static const std::vector<TReadBackCase> cases = {
        {"markdown_syntax",
         {{rkThead, {"<th>*not em*", "<th>`code`"}},
          {rkTbody, {"<td>[link](x) <b>bold</b>", "<td>a|b \\| c"}},
          {rkTbody, {"<td>&amp; &lt;", "<td>~~gone~~ __u__"}},
          {rkTbody, {"<td># heading", "<td>- item"}}},
         {{"*not em*", "`code`"},
          {"[link](x) <b>bold</b>", "a|b \\| c"},
          {"&amp; &lt;", "~~gone~~ __u__"},
          {"# heading", "- item"}},
         1},
        {"quotes_and_separators",
         {{rkTbody, {"<td>\"quoted\"", "<td>a,b", "<td>tab\there"}},
          {rkTbody, {"<td>", "<td>x\ny", "<td>end\""}}},
         {{"\"quoted\"", "a,b", "tab\there"}, {"", "x\ny", "end\""}}},
        {"japanese_and_breaks",
         {{rkThead, {"<th>品名", "<th>価格\n(円)"}},
          {rkTbody, {"<td>アイス", "<td>１００"}},
          {rkTbody, {"<td>かき氷\nいちご", "<td>"}}},
         {{"品名", "価格\n(円)"}, {"アイス", "１００"}, {"かき氷\nいちご", ""}},
         1},
        {"spans_filled",
         {{rkThead, {"<th>k", "<th>v", "<th>w"}},
          {rkTbody, {"<td rowspan=2>a", "<td colspan=2>b", "→"}},
          {rkTbody, {"↓", "<td>c", "<td>d"}}},
         {{"k", "v", "w"}, {"a", "b", ""}, {"", "c", "d"}},
         1,
         {{"k", "v", "w"}, {"a", "b", "b"}, {"a", "c", "d"}}},
    };
    return cases;
}

// Loads the hand rows into a fresh document and returns the export bytes for the format and
// options given.
std::string Exported(const std::vector<THandRow>& rows, TExportFormat format,
                     const TExportOptions& options = {}) {
    TTableDocument doc;
    LoadHandRows(doc, rows);
    TOutputPreferences preferences;
    preferences.Format = format;
    preferences.Export = options;
    return ExportBytes(doc, preferences).Bytes;
}

// The cells as read_back.py reads them: a line a row, tabs between cells, \n \t \\ escaped.
std::string CellLines(const TCells& cells) {
    std::string lines;
    for (const auto& row : cells) {
        for (std::size_t c = 0; c < row.size(); ++c) {
            lines += c > 0 ? "\t" : "";
            for (const char ch : row[c]) {
                // Escaping keeps a newline or tab inside a cell from splitting lines or cells:
                // "x\ny" is written as x, backslash, n, y.
                lines += ch == '\n'   ? "\\n"
                         : ch == '\t' ? "\\t"
                         : ch == '\\' ? "\\\\"
                                      : std::string(1, ch);
            }
        }
        lines += '\n';
    }
    return lines;
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    // Binary mode writes the bytes unchanged, with no line-ending translation.
    std::ofstream(path, std::ios::binary) << bytes;
}

bool OnPath(const std::string& program) {
    // The shell's command -v exits with 0 only when it finds the program; its output is thrown
    // away.
    return std::system(("command -v " + program + " > /dev/null 2>&1").c_str()) == 0;
}

// Runs a shell command; its exit status, and its output and errors together.
int RunShell(const std::string& command, std::string& output) {
    // Errors are merged into the output, so a failure shows the program's messages; -1 when the
    // pipe cannot be opened.
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) {
        return -1;
    }
    char buffer[4096];
    // Reads until fread returns 0.
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
        output.append(buffer, n);
    }
    // The shell's exit status as pclose reports it; 0 is success.
    return pclose(pipe);
}

TEST(ExportReadBack, ReadersGiveBackTheCells) {
    if (!OnPath("pandoc") || !OnPath("python3")) {
        GTEST_SKIP() << "pandoc or python3 is missing: scripts/test.sh installs them";
    }
    // One set of files per case in this folder, named by the case and told apart by their suffix.
    const std::filesystem::path corpus = TestRoot() / "tmp" / "export-corpus";
    std::filesystem::create_directories(corpus);
    for (const TReadBackCase& c : ReadBackCases()) {
        const std::filesystem::path base = corpus / c.Name;
        const auto file = [&](const char* suffix) { return base.string() + suffix; };
        // With spans filled, every slot of a span holds its text in the Markdown.
        WriteFile(file(".md"), Exported(c.Rows, TExportFormat::efMarkdown,
                                        {.MarkdownSpans = TMarkdownSpans::msFill}));
        WriteFile(file(".csv"), Exported(c.Rows, TExportFormat::efCsv));
        WriteFile(file(".tsv"), Exported(c.Rows, TExportFormat::efTsv));
        WriteFile(file(".json"), Exported(c.Rows, TExportFormat::efJson));
        WriteFile(file(".cells"), CellLines(c.Cells));
        WriteFile(file(".head"), std::to_string(c.HeadRows));
        if (!c.Filled.empty()) {
            WriteFile(file(".filled"), CellLines(c.Filled));
        }
    }
    std::string output;
    // The script's path is a string literal macro joined at compile time with the quotes around
    // it; the script gets the corpus folder and its output is shown on failure.
    EXPECT_EQ(RunShell("python3 '" QUILLET_EXPORT_READ_BACK "' '" + corpus.string() + "'", output),
              0)
        << output;
}

// pdflatex cannot set Japanese without a Japanese engine: these tables are ASCII.
TEST(ExportReadBack, LatexDocumentCompiles) {
    std::string found;
    // A nonzero status from kpsewhich means some of the three packages was not found, and the test
    // is skipped.
    if (!OnPath("pdflatex") ||
        RunShell("kpsewhich multirow.sty makecell.sty booktabs.sty", found) != 0) {
        GTEST_SKIP() << "pdflatex with booktabs, multirow and makecell (texlive-latex-extra) "
                        "is missing; the LaTeX is not compiled";
    }
    // The rows hold characters LaTeX treats specially, spans in the head and body, a line break in
    // a cell and a second caption row.
    const std::vector<THandRow> rows = {
        {rkCaption, {"<td>Sales #1 & 50% of $_{x}^y~\\"}},
        {rkThead, {"<th rowspan=2>Item", "<th colspan=2>Price", "→"}},
        {rkThead, {"↓", "<th>net", "<th>gross\nincl. tax"}},
        {rkTbody, {"<td colspan=2 rowspan=2>both", "→", "<td>1"}},
        {rkTbody, {"↓", "↓", "<td>2"}},
        {rkTfoot, {"<td>sum", "<td>", "<td>3"}},
        {rkCaption, {"<td>Second"}},
        {rkTbody, {"<td>{}", "<td>a\\b"}},
    };
    const std::filesystem::path folder = TestRoot() / "tmp" / "export-latex";
    std::filesystem::create_directories(folder);
    // A whole document, so pdflatex can compile the file alone.
    WriteFile(folder / "tables.tex", Exported(rows, TExportFormat::efLatex,
                                              {.LatexDocument = true, .LatexBoldHeaders = true}));
    std::string output;
    // The flags make a LaTeX error end the run with a nonzero status instead of waiting for input,
    // and forbid shell commands.
    EXPECT_EQ(RunShell("cd '" + folder.string() +
                           "' && pdflatex -interaction=nonstopmode -halt-on-error -no-shell-escape "
                           "tables.tex",
                       output),
              0)
        << output;
    // A status of 0 alone is not taken as proof; the PDF must also be there.
    EXPECT_TRUE(std::filesystem::exists(folder / "tables.pdf"));
}

}  // namespace
