#pragma once

#include <string>
#include <vector>

#include "HeaderCells.h"
#include "TableLayout.h"

// A marked-up table written by hand. A cell reads like its start tag and text:
// "<th scope=row>Legs", "<td colspan=2>x", "<td>" (an empty cell). Rows are numbered as grid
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
        std::size_t end = attributes.find(' ', i);
        if (end == std::string::npos) {
            end = attributes.size();
        }
        if (end > i) {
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
