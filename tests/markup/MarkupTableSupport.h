#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "HeaderCells.h"
#include "TableDocument.h"
#include "TableLayout.h"

// A marked-up table written by hand. A cell reads like its start tag and text:
// "<th scope=row>Legs", "<td headers=\"a b\">1", "<td colspan=2>x", "<td>" (an empty cell);
// the word em in the tag emphasises the text ("<td em>x"). Rows are numbered as grid
// rows 1, 2, … across the groups, columns as their place in the row (1, 2, …).
struct THandGroup {
    TRowKind Kind;
    std::vector<std::vector<std::string>> Rows;
};

inline TMarkupCell ParseHandCell(const std::string& spec, int col) {
    TMarkupCell cell;
    cell.GridCol = col;
    cell.Th = spec.starts_with("<th");
    const std::size_t close = spec.find('>');
    std::string attributes = spec.substr(3, close - 3);
    std::size_t i = 0;
    while (i < attributes.size()) {
        while (i < attributes.size() && attributes[i] == ' ') {
            ++i;
        }
        // A value in double quotes may hold blanks: headers="a b".
        const std::size_t quote = attributes.find("=\"", i);
        const std::size_t blank = attributes.find(' ', i);
        if (quote != std::string::npos && quote < blank) {
            std::size_t close = attributes.find('"', quote + 2);
            if (close == std::string::npos) {
                close = attributes.size();
            }
            cell.Attributes.push_back(attributes.substr(i, quote + 1 - i) +
                                      attributes.substr(quote + 2, close - quote - 2));
            i = close + 1;
            continue;
        }
        const std::size_t end = blank == std::string::npos ? attributes.size() : blank;
        if (attributes.compare(i, end - i, "em") == 0) {
            cell.Em = cell.HasElements = true;
        } else if (end > i) {
            cell.Attributes.push_back(attributes.substr(i, end - i));
        }
        i = end;
    }
    cell.Text = spec.substr(close + 1);
    return cell;
}

inline TMarkupTable HandTable(const std::vector<THandGroup>& groups, bool basic = false) {
    TMarkupTable table;
    table.Number = 1;
    table.FirstRow = 1;
    table.Basic = basic;
    int gridRow = 1;
    for (const THandGroup& group : groups) {
        TMarkupGroup markup{group.Kind, {}};
        for (const auto& cells : group.Rows) {
            TMarkupRow row{gridRow++, {}};
            for (std::size_t c = 0; c < cells.size(); ++c) {
                row.Cells.push_back(ParseHandCell(cells[c], static_cast<int>(c) + 1));
            }
            markup.Rows.push_back(std::move(row));
        }
        table.Groups.push_back(std::move(markup));
    }
    return table;
}

// The texts of the cells, "|"-joined.
inline std::string CellTexts(const TFormedTable& table, const std::vector<int>& cells) {
    std::string joined;
    for (const int i : cells) {
        joined += (joined.empty() ? "" : "|") + table.Cells()[i].Source->Text;
    }
    return joined;
}

// A grid row written by hand: its role and its cells as "<th scope=col>Text"; "→" and "↓"
// stand for cells a span covers. Block rows become "p" elements.
struct THandRow {
    TRowKind Kind;
    std::vector<std::string> Cells;
};

inline void LoadHandRows(TTableDocument& doc, const std::vector<THandRow>& rows) {
    std::size_t width = 1;
    for (const THandRow& row : rows) {
        width = std::max(width, row.Cells.size());
    }
    TTableContent content;
    content.ColCount = static_cast<int>(width);
    for (const THandRow& hand : rows) {
        TTableRowContent& row = content.Rows.emplace_back();
        row.Kind = hand.Kind;
        row.ElementName = "p";
        for (std::size_t c = 0; c < width; ++c) {
            const int gridCol = static_cast<int>(c) + 1;
            TTableCell& cell = row.Cells.emplace_back();
            const std::string spec = c < hand.Cells.size() ? hand.Cells[c] : "<td>";
            if (spec == "→" || spec == "↓") {
                cell.Cover = spec == "→" ? TCellCover::ccLeft : TCellCover::ccAbove;
                row.Texts.push_back(spec);
                continue;
            }
            const TMarkupCell parsed = ParseHandCell(spec, gridCol);
            cell.Th = parsed.Th;
            cell.Em = parsed.Em;
            cell.SetAttributes(parsed.Attributes);
            row.Texts.push_back(parsed.Text);
        }
    }
    doc.LoadContent(content);
}
