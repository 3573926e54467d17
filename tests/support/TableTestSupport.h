#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CellProperties.h"
#include "TableDocument.h"

// Grid and model agree: every data row has a record with at least ColCount−1 cells.
inline ::testing::AssertionResult ModelCoversGrid(const TTableDocument& doc) {
    const TGridData& grid = doc.Grid();
    const auto& rows = doc.Model().RowList();
    if (static_cast<int>(rows.size()) < grid.RowCount() - 1) {
        return ::testing::AssertionFailure()
               << rows.size() << " row records for " << grid.RowCount() - 1 << " data rows";
    }
    for (int r = 0; r < grid.RowCount() - 1; ++r) {
        if (static_cast<int>(rows[r]->Cells.size()) < grid.ColCount() - 1) {
            return ::testing::AssertionFailure()
                   << "row record " << r << " has " << rows[r]->Cells.size() << " cells for "
                   << grid.ColCount() - 1 << " data columns";
        }
    }
    return ::testing::AssertionSuccess();
}

// Replaces the attribute lines of one cell, as the panel's list editor does.
inline void SetCellAttributes(TTableDocument& doc, int col, int row, const TAttributeLines& lines) {
    doc.StoreCellAttributes({col, row, col, row}, col, row, lines);
}

// The data texts of a grid row joined with "|".
inline std::string RowTexts(const TTableDocument& doc, int gridRow) {
    std::string joined;
    for (int c = 1; c < doc.Grid().ColCount(); ++c) {
        joined += (c > 1 ? "|" : "") + doc.Grid().Cells(c, gridRow);
    }
    return joined;
}

inline std::vector<std::string> AllRowTexts(const TTableDocument& doc) {
    std::vector<std::string> rows;
    for (int r = 1; r < doc.Grid().RowCount(); ++r) {
        rows.push_back(RowTexts(doc, r));
    }
    return rows;
}

// One character per data cell of a grid row: '.' uncovered, '>' ccLeft, 'v' ccAbove,
// '?' for a cell the model does not hold.
inline std::string RowCovers(const TTableDocument& doc, int gridRow) {
    std::string covers;
    for (int c = 1; c < doc.Grid().ColCount(); ++c) {
        const TTableCell* cell = FindCell(doc, c, gridRow);
        covers += !cell                                ? '?'
                  : cell->Cover == TCellCover::ccLeft  ? '>'
                  : cell->Cover == TCellCover::ccAbove ? 'v'
                                                       : '.';
    }
    return covers;
}

inline std::vector<std::string> AllRowCovers(const TTableDocument& doc) {
    std::vector<std::string> rows;
    for (int r = 1; r < doc.Grid().RowCount(); ++r) {
        rows.push_back(RowCovers(doc, r));
    }
    return rows;
}
