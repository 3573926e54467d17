/*
 * Moves rectangles of the grid to and from clipboard text in the spreadsheet form, and extracts a
 * rectangle as a table of its own. RangeText writes fields with the quoting SplitRangeText reads
 * back, so a copied range splits into the same texts. RangeContent copies records and cuts merges
 * at the rectangle's edge. DataEdge finds Ctrl+arrow targets from the grid texts alone.
 */
#include "CellRange.h"

#include <algorithm>

#include "CellMerging.h"
#include "TableParts.h"

namespace {

bool NeedsQuotes(std::string_view text) {
    return text.find_first_of("\t\r\n\"") != std::string_view::npos;
}

void AppendField(std::string& out, std::string_view text) {
    if (!NeedsQuotes(text)) {
        out += text;
        return;
    }
    out += '"';
    // Quotes are doubled inside the quoted field: the text a"b is written as "a""b".
    for (const char c : text) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
}

}  // namespace

std::string RangeText(const TGridData& grid, const TTableModel& model, const TGridRect& rect) {
    std::string out;
    for (int r = rect.Top; r <= rect.Bottom; ++r) {
        if (r > rect.Top) {
            out += "\r\n";
        }
        for (int c = rect.Left; c <= rect.Right; ++c) {
            if (c > rect.Left) {
                out += '\t';
            }
            const TTableCell* cell = FindCell(grid, model, c, r);
            // A position without a record still gives its grid text. A covered one gives nothing,
            // but its tab is still written, so later columns keep their places.
            if (!cell || cell->Cover == TCellCover::ccNone) {
                AppendField(out, grid.Cells(c, r));
            }
        }
    }
    return out;
}

TSplitTable SplitRangeText(std::string_view text) {
    TSplitTable table;
    std::vector<std::string> row;
    std::string field;
    // endRow closes the current field as the row's last one, so a"\t" at the end of a row gives
    // the two fields a and empty.
    const auto endRow = [&] {
        row.push_back(std::move(field));
        field.clear();
        table.MaxFields = std::max(table.MaxFields, static_cast<int>(row.size()));
        table.Rows.push_back(std::move(row));
        row.clear();
    };
    std::size_t i = 0;
    // rowOpen is true while characters have been read since the last line break; it keeps a final
    // line break from adding an empty row.
    bool rowOpen = false;
    while (i < text.size()) {
        rowOpen = true;
        if (field.empty() && text[i] == '"') {
            // A quoted field runs to the quote that is not doubled; what follows it up to the
            // next separator belongs to the field as it stands.
            ++i;
            while (i < text.size()) {
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i++];
            }
            // For example, "a"b followed by a tab gives the field ab.
            while (i < text.size() && text[i] != '\t' && text[i] != '\r' && text[i] != '\n') {
                field += text[i++];
            }
            continue;
        }
        const char c = text[i++];
        if (c == '\t') {
            row.push_back(std::move(field));
            field.clear();
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i < text.size() && text[i] == '\n') {
                ++i;
            }
            endRow();
            rowOpen = false;
        } else {
            field += c;
        }
    }
    if (rowOpen) {
        endRow();
    }
    return table;
}

// Precondition: every row and column of the rectangle has a record in the model, since Row(r - 1)
// and Cells[c - 1] are read without a check. Texts come from the grid, and records are copied.
TTableContent RangeContent(const TGridData& grid, const TTableModel& model, const TGridRect& rect) {
    TTableContent content;
    content.ColCount = rect.Right - rect.Left + 1;
    for (int r = rect.Top; r <= rect.Bottom; ++r) {
        const TTableRow& source = model.Row(r - 1);
        TTableRowContent& row = content.Rows.emplace_back();
        row.Kind = source.Kind;
        row.ElementName = source.ElementName;
        row.NewGroup = source.NewGroup;
        for (int c = rect.Left; c <= rect.Right; ++c) {
            TTableCell cell = *source.Cells[c - 1];
            std::string text = grid.Cells(c, r);
            if (cell.Cover != TCellCover::ccNone) {
                const auto [ownerCol, ownerRow] = CoverOwner(model, c, r);
                // A cover whose anchor lies left of or above the rectangle is cut off from it.
                // With the rectangle starting at column 3, a cell there covered from an anchor in
                // column 2 becomes free and empty.
                if (ownerCol < rect.Left || ownerRow < rect.Top) {
                    cell.Cover = TCellCover::ccNone;
                    text.clear();
                }
            } else {
                // Only a span a merge made (its neighbour covered) is cut; one typed by hand
                // covers nothing and stays as it was typed.
                const auto clip = [&](std::string_view name, int room, int col, int rowAt,
                                      TCellCover cover) {
                    const TTableCell* next = FindCell(grid, model, col, rowAt);
                    // The neighbour is looked up in the whole table, not the rectangle. Example:
                    // an anchor in column 2 with rect.Right 4, colspan 5 and column 3 covered
                    // ccLeft gets room 3, so its colspan becomes 3.
                    if (next && next->Cover == cover && SpanValue(cell, name) > room) {
                        SetSpan(cell, name, room);
                    }
                };
                clip("colspan", rect.Right - c + 1, c + 1, r, TCellCover::ccLeft);
                clip("rowspan", rect.Bottom - r + 1, c, r + 1, TCellCover::ccAbove);
            }
            row.Texts.push_back(std::move(text));
            row.Cells.push_back(std::move(cell));
        }
    }
    return content;
}

std::pair<int, int> DataEdge(const TGridData& grid, int col, int row, int dCol, int dRow) {
    const auto inside = [&](int c, int r) {
        return c >= 1 && c < grid.ColCount() && r >= 1 && r < grid.RowCount();
    };
    const auto filled = [&](int c, int r) { return !grid.Cells(c, r).empty(); };
    // A step that would leave the data cells keeps the position unchanged.
    if (!inside(col + dCol, row + dRow)) {
        return {col, row};
    }
    if (filled(col, row) && filled(col + dCol, row + dRow)) {
        while (inside(col + dCol, row + dRow) && filled(col + dCol, row + dRow)) {
            col += dCol;
            row += dRow;
        }
        return {col, row};
    }
    // At least one step is taken, and the walk stops on a filled cell or on the last cell before
    // the edge, filled or not. Example: texts a, b, empty, empty, c in columns 1 to 5, moving
    // right. From 1 it goes to 2, the end of the filled run; from 2 it goes to 5.
    do {
        col += dCol;
        row += dRow;
    } while (inside(col + dCol, row + dRow) && !filled(col, row));
    return {col, row};
}
