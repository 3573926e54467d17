/*
 * Plans the id and headers attributes for complex tables. PlanHeaderIds first seeds the taken ids
 * with every id the user wrote, then hands each table to AddTable. AddTable forms the table and
 * skips simple ones. It names each header cell, keeping the user's own id or making a new unique
 * one, and gives each data cell without its own headers attribute the space-joined ids of its
 * implicit headers. Results are stored by (grid row, grid column) for Find.
 */
#include "HeaderIds.h"

#include "HeaderCells.h"

// Example: table 2, grid row 5, column 3 gives t2r5c3.
std::string HeaderCellId(int table, int gridRow, int gridCol) {
    return "t" + std::to_string(table) + "r" + std::to_string(gridRow) + "c" +
           std::to_string(gridCol);
}

std::string THeaderIds::NewId(const TMarkupTable& table, const TMarkupCell& cell, int gridRow) {
    const std::string base = HeaderCellId(table.Number, gridRow, cell.GridCol);
    std::string id = base;
    // Tries base, then base-2, base-3 and so on until one is free; inserting the result keeps
    // later calls in this or any later table from reusing it.
    for (int n = 2; FTaken.contains(id); ++n) {
        id = base + "-" + std::to_string(n);
    }
    FTaken.insert(id);
    return id;
}

void THeaderIds::AddTable(const TMarkupTable& table) {
    const TFormedTable formed(table);
    // ComplexityCause answers −1 for a simple table, which gets no generated attributes at all.
    if (ComplexityCause(formed) < 0) {
        return;
    }
    const std::vector<TFormedCell>& cells = formed.Cells();
    // The id each header cell is known by; empty when it cannot be named.
    std::vector<std::string> ids(cells.size());
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (!cells[i].Header) {
            continue;
        }
        const TMarkupCell& source = *cells[i].Source;
        // A header the user already named keeps that id and gets no generated id attribute.
        if (const auto own = WrittenAttribute(source.Attributes, "id")) {
            ids[i] = *own;
            continue;
        }
        ids[i] = NewId(table, source, cells[i].GridRow);
        FAttributes[{cells[i].GridRow, source.GridCol}] = {"id", ids[i]};
    }
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const TMarkupCell& source = *cells[i].Source;
        if (cells[i].Header || WrittenAttribute(source.Attributes, "headers")) {
            continue;
        }
        // In the order a screen reader says them (and 読み上げ shows them): the column headers
        // from the top, then the row headers from the outermost; a reader reads the ids in
        // the attribute's order.
        std::string value;
        const THeaderAxes axes = ImplicitHeaderAxes(formed, static_cast<int>(i));
        for (const std::vector<int>* axis : {&axes.Column, &axes.Row}) {
            for (const int h : *axis) {
                // An empty entry, such as an id the user wrote empty, is left out rather than
                // written as a blank token.
                if (!ids[h].empty()) {
                    value += (value.empty() ? "" : " ") + ids[h];
                }
            }
        }
        // A cell whose scans name no header gets no headers attribute.
        if (!value.empty()) {
            FAttributes[{cells[i].GridRow, source.GridCol}] = {"headers", std::move(value)};
        }
    }
}

const TGeneratedAttribute* THeaderIds::Find(int gridCol, int gridRow) const {
    // The map key is (row, column) while the parameters come column first.
    const auto found = FAttributes.find({gridRow, gridCol});
    return found == FAttributes.end() ? nullptr : &found->second;
}

std::set<std::string> UserIds(const TTableLayout& layout) {
    std::set<std::string> ids;
    for (const TElementId& element : layout.ElementIds()) {
        ids.insert(element.Id);
    }
    for (const TMarkupTable& table : layout.Tables()) {
        for (const TMarkupGroup& group : table.Groups) {
            for (const TMarkupRow& row : group.Rows) {
                for (const TMarkupCell& cell : row.Cells) {
                    if (const auto id = WrittenAttribute(cell.Attributes, "id")) {
                        ids.emplace(*id);
                    }
                }
            }
        }
    }
    return ids;
}

THeaderIds PlanHeaderIds(const TTableLayout& layout) {
    // Seeding with the user ids before any table is planned keeps generated ids clear of every id
    // UserIds collected, even ids in later tables.
    THeaderIds plan(UserIds(layout));
    for (const TMarkupTable& table : layout.Tables()) {
        plan.AddTable(table);
    }
    return plan;
}
