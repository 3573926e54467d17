#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>

#include "TableLayout.h"

// An attribute the headers/id preference puts behind a cell's own attributes.
struct TGeneratedAttribute {
    std::string Name;  // "id" on a header cell, "headers" on a data cell
    std::string Value;
};

// The ids and headers attributes of the complex tables of one output. Every writer of the
// markup asks it the same way, so their bytes agree: the header cells of a complex table get
// the id t<table>r<grid row>c<grid column> unless the user gave them an id (a taken id gets
// "-2", "-3", …), and each data cell without a headers attribute of its own gets the ids of
// the header cells the HTML standard assigns to it (none when it finds none), column headers
// from the top, then row headers from the outermost.
class THeaderIds {
public:
    // userIds: every id the user's attributes put anywhere in the output.
    explicit THeaderIds(std::set<std::string> userIds) : FTaken(std::move(userIds)) {}

    // Plans one table; tables come in output order, each once.
    void AddTable(const TMarkupTable& table);
    // What to append to the cell after its own attributes, or nullptr.
    const TGeneratedAttribute* Find(int gridCol, int gridRow) const;

private:
    std::string NewId(const TMarkupTable& table, const TMarkupCell& cell, int gridRow);

    std::set<std::string> FTaken;
    std::map<std::pair<int, int>, TGeneratedAttribute> FAttributes;  // by (row, column)
};

// The id headers/id gives a header cell of table number table (from 1) at that grid row and
// column, when it is not taken.
std::string HeaderCellId(int table, int gridRow, int gridCol);

// Every id the output carries from the user's attributes: table cells that are written and
// the caption and block elements.
std::set<std::string> UserIds(const TTableLayout& layout);

// The plan for the whole output of layout.
THeaderIds PlanHeaderIds(const TTableLayout& layout);
