#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "MarkupTree.h"
#include "TableContent.h"

// Something in the markup the table cannot hold, and where it was. Table counts the tables
// of the document from 1 (0: outside any table); Row and Col are the grid row and column it
// concerns (0: the whole table or row).
struct TMarkupLeftOut {
    int Table = 0;
    int Row = 0;
    int Col = 0;
    std::string What;

    bool operator==(const TMarkupLeftOut&) const = default;
};

struct TMarkupReadResult {
    TTableContent Content;
    std::vector<TMarkupLeftOut> LeftOut;
    // Whether the markup held a table element outside any cell, an empty one included. Without
    // one the content is only what stood around tables: nothing a user asked to read as a table.
    bool HasTable = false;
};

// Markup was read as a table but holds none (a text file, a page without a table). The message
// names where the markup came from.
class ENoTable : public std::runtime_error {
public:
    explicit ENoTable(const std::string& source)
        : std::runtime_error(source + " には表がありません") {}
};

// Throws ENoTable naming source when the markup held no table.
void RequireTable(const TMarkupReadResult& read, const std::string& source);

// Turns a parsed document into table content, the inverse of the markup builder: each table
// gives its summary, caption and group rows, colspan and rowspan become an anchor and covered
// cells as merging makes them, other elements become block rows. A cell whose whole text is
// emptyCells (when that is not empty) reads as empty. The document element may be "html"
// (its "body" is read), "body" (its children are read) or anything else (read as the one
// element of the body). Throws ETableTooLarge, as a CSV load does, for a table the model
// cannot hold.
TMarkupReadResult ReadMarkupTree(const TMarkupNode& documentElement, std::string_view emptyCells);

// The one message that names everything left out, one line each with its place; empty when
// nothing was. Lists at most maxLines places and counts the rest.
std::string LeftOutMessage(const std::vector<TMarkupLeftOut>& leftOut, std::size_t maxLines = 30);
