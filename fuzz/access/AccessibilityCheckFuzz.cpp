// Arbitrary bytes as a marked-up table: one row per line, its first byte the row role, cells
// split at '|', in a cell "name=value" attribute lines split at ';' before a '>' and the text
// after it, a leading '!' for th, '<' or '^' for a covered cell. The check and the output
// with headers/id must not crash, and every finding lies in the grid. Spans too large to
// form may stop the output with its message, nothing else.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "AccessibilityCheck.h"
#include "DomException.h"
#include "MarkupOutput.h"
#include "TableDocument.h"

namespace {

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts(1);
    for (const char c : text) {
        if (c == separator) {
            parts.emplace_back();
        } else {
            parts.back().push_back(c);
        }
    }
    return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> lines =
        Split(std::string(reinterpret_cast<const char*>(data), size), '\n');
    if (lines.size() > 40) {
        return 0;
    }
    std::vector<std::vector<std::string>> cells;
    std::size_t width = 1;
    for (const std::string& line : lines) {
        cells.push_back(Split(line.empty() ? line : line.substr(1), '|'));
        width = std::max(width, cells.back().size());
    }
    if (width > 40) {
        return 0;
    }
    TTableContent content;
    content.ColCount = static_cast<int>(width);
    for (std::size_t r = 0; r < lines.size(); ++r) {
        TTableRowContent& row = content.Rows.emplace_back();
        row.Kind = static_cast<TRowKind>(lines[r].empty() ? 4 : lines[r][0] % 6);
        row.ElementName = "p";
        for (std::size_t c = 0; c < width; ++c) {
            std::string spec = c < cells[r].size() ? cells[r][c] : std::string();
            TTableCell& cell = row.Cells.emplace_back();
            if (!spec.empty() && (spec[0] == '<' || spec[0] == '^')) {
                cell.Cover = spec[0] == '<' ? TCellCover::ccLeft : TCellCover::ccAbove;
                spec.erase(0, 1);
            }
            if (!spec.empty() && spec[0] == '!') {
                cell.Th = true;
                spec.erase(0, 1);
            }
            const std::size_t close = spec.find('>');
            if (close != std::string::npos) {
                cell.SetAttributes(Split(spec.substr(0, close), ';'));
                spec.erase(0, close + 1);
            }
            row.Texts.push_back(spec);
        }
    }
    TTableDocument doc;
    doc.LoadContent(content);
    TOutputPreferences preferences;
    for (const bool basic : {false, true}) {
        preferences.BasicTable = basic;
        preferences.HeadersIds = true;
        for (const TFinding& f : CheckAccessibility(doc.Grid(), doc.Model(), preferences)) {
            if (f.Row < 1 || f.Row >= doc.Grid().RowCount() || f.Col < 0 ||
                f.Col >= doc.Grid().ColCount() || f.Message.empty()) {
                std::abort();
            }
        }
        try {
            static TMarkupWriter writer;
            writer.MarkupBytes(doc, preferences);
        } catch (const EdomException&) {
        } catch (const std::length_error&) {
        }
    }
    return 0;
}
