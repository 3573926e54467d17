/*
 * Writes each table as a booktabs tabular inside a table float. BeginTable opens the float, the
 * caption and the column specification. Row joins the cells with & and adds \midrule where the
 * head ends and the foot begins, tracked by FInHead, FInFoot and FRowsWritten. EndTable closes the
 * float. AppendCell records whether multirow or makecell was used, and EndRun reads those flags.
 * For a fragment, it adds notes naming those packages. For a whole document, it puts a preamble
 * listing them before FBody, which holds every table until then.
 */
#include "LatexWriter.h"

namespace {

char AlignLetter(TColumnAlign align) {
    switch (align) {
        case TColumnAlign::caCenter:
            return 'c';
        case TColumnAlign::caRight:
            return 'r';
        // caNone and caLeft both give 'l'.
        default:
            return 'l';
    }
}

}  // namespace

TLatexWriter::TLatexWriter(TStream& stream, bool document, bool boldHeaders)
    : TExportWriter(stream), FDocument(document), FBoldHeaders(boldHeaders) {}

std::string TLatexWriter::Escaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '#':
            case '$':
            case '%':
            case '&':
            case '_':
            case '{':
            case '}':
                out += '\\';
                out += c;
                break;
            case '~':
                out += "\\textasciitilde{}";
                break;
            case '^':
                out += "\\textasciicircum{}";
                break;
            case '\\':
                out += "\\textbackslash{}";
                break;
            // CR is dropped so CRLF line ends become LF. LF is kept for AppendCell to split on.
            case '\r':
                break;
            default:
                out += c;
        }
    }
    return out;
}

void TLatexWriter::BeginTable(const TExportTableInfo& info) {
    std::string& out = Target();
    FColumns = info.Columns;
    FInHead = info.HeadRows > 0;
    FInFoot = false;
    FRowsWritten = false;
    out += "\\begin{table}[htbp]\n\\centering\n";
    if (!info.Caption.empty()) {
        std::string caption = Escaped(info.Caption);
        // The caption is escaped first, then its line breaks become spaces so \caption gets one
        // line.
        for (char& c : caption) {
            if (c == '\n') {
                c = ' ';
            }
        }
        out += "\\caption{" + caption + "}\n";
        // A label is written only with a caption, and it is numbered by the table's place in the
        // run.
        out += "\\label{tab:quillet-" + std::to_string(info.Number) + "}\n";
    }
    out += "\\begin{tabular}{";
    for (int c = 0; c < info.Columns; ++c) {
        // Columns past the end of Align, or every column when Align is empty, get 'l'.
        out += AlignLetter(static_cast<std::size_t>(c) < info.Align.size()
                               ? info.Align[static_cast<std::size_t>(c)]
                               : TColumnAlign::caNone);
    }
    out += "}\n\\toprule\n";
}

void TLatexWriter::AppendCell(std::string& out, const TExportSlot& slot) {
    std::string text;
    const bool bold = FBoldHeaders && slot.Header;
    std::string_view rest = slot.Text;
    const bool lines = rest.find('\n') != std::string_view::npos;
    // Each LF-separated line is escaped and, for a bold header, wrapped in \textbf on its own, and
    // the lines are joined with \\. Empty lines get no \textbf. For example, "a_b\nc" becomes
    // \makecell[l]{a\_b\\c}.
    for (bool first = true;; first = false) {
        const std::size_t lf = rest.find('\n');
        const std::string line = Escaped(rest.substr(0, lf));
        if (!first) {
            text += "\\\\";
        }
        text += bold && !line.empty() ? "\\textbf{" + line + "}" : line;
        if (lf == std::string_view::npos) {
            break;
        }
        rest.remove_prefix(lf + 1);
    }
    if (lines) {
        FUsesMakecell = true;
        text = "\\makecell[l]{" + text + "}";
    }
    // The wrappers nest from the inside out as makecell, multirow, multicolumn. A span 2 columns
    // wide and 3 rows high with text x gives \multicolumn{2}{l}{\multirow{3}{*}{x}}.
    if (slot.Height > 1) {
        FUsesMultirow = true;
        text = "\\multirow{" + std::to_string(slot.Height) + "}{*}{" + text + "}";
    }
    if (slot.Width > 1) {
        text = "\\multicolumn{" + std::to_string(slot.Width) + "}{l}{" + text + "}";
    }
    out += text;
}

void TLatexWriter::Row(const TExportRow& row) {
    std::string& out = Target();
    // FInHead is true only when the table has head rows, so the first later row adds one \midrule
    // under them.
    if (FInHead && row.Part != TExportRowPart::epHead) {
        out += "\\midrule\n";
        FInHead = false;
    }
    if (!FInFoot && row.Part == TExportRowPart::epFoot) {
        // The rule before the foot is left out when the foot comes first, which would otherwise
        // put it straight under \toprule.
        if (FRowsWritten) {
            out += "\\midrule\n";
        }
        FInFoot = true;
    }
    bool first = true;
    for (const TExportSlot& slot : row.Slots) {
        // Keeps one entry per \multicolumn, so every row has the same number of & separators as
        // the column specification.
        if (slot.Covered && !slot.FirstColumn) {
            // Taken in by the \multicolumn of the span's first column.
            continue;
        }
        if (!first) {
            out += " & ";
        }
        first = false;
        // A covered slot in a span's first column is written as an empty entry, which the
        // \multirow from the span's first row overlays.
        if (!slot.Covered) {
            AppendCell(out, slot);
        } else if (slot.Width > 1) {
            // Below the first row of a span over columns and rows: the columns held together.
            out += "\\multicolumn{" + std::to_string(slot.Width) + "}{l}{}";
        }
    }
    out += " \\\\\n";
    FRowsWritten = true;
    // A whole document collects in FBody and not in Out, so it is not flushed here.
    if (!FDocument) {
        FlushIfFull();
    }
}

void TLatexWriter::EndTable() {
    Target() += "\\bottomrule\n\\end{tabular}\n\\end{table}\n";
}

void TLatexWriter::EndRun() {
    if (!FDocument) {
        if (FUsesMultirow) {
            // A fragment has no preamble, so the notes tell the reader which packages to add.
            Note("LaTeX の文書に \\usepackage{multirow} が要ります");
        }
        if (FUsesMakecell) {
            Note("LaTeX の文書に \\usepackage{makecell} が要ります");
        }
        return;
    }
    std::string& out = Out();
    out +=
        "\\documentclass{article}\n"
        "\\usepackage[T1]{fontenc}\n"
        "\\usepackage[utf8]{inputenc}\n"
        "\\usepackage{booktabs}\n";
    if (FUsesMultirow) {
        out += "\\usepackage{multirow}\n";
    }
    if (FUsesMakecell) {
        out += "\\usepackage{makecell}\n";
    }
    out += "\\begin{document}\n";
    // The held tables go after the preamble, and FBody is cleared once they are copied.
    out += FBody;
    out += "\\end{document}\n";
    FBody.clear();
}
