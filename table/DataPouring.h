#pragma once

#include <string>
#include <vector>

#include "DelimitedReader.h"
#include "TableContent.h"

// A text of the new data that fell on a cell a span covers, where the markup would never show
// it. Row and Col are grid coordinates (from 1).
struct TCoveredText {
    int Row = 0;
    int Col = 0;
    std::string Text;

    bool operator==(const TCoveredText&) const = default;
};

struct TPouredTable {
    TTableContent Content;
    std::vector<TCoveredText> Covered;
};

// New texts in a finished layout: the data's rows go, in order, into the layout's table rows
// (thead, tbody, tfoot); summary, caption and block rows keep their place and texts. Table rows
// the data does not reach go; data rows past the last table row follow it with its role, and
// every cell past the layout's end is fresh. The table has the data's columns (one empty cell
// for no data, as a load gives); every position keeps its record and its row keeps its role,
// while its text becomes the data's. A merged span reaching past the new
// edge shrinks to it, as deleting those rows and columns would make it. A covered cell keeps
// what it shows; a data text landing there that differs from it is listed in Covered.
TPouredTable PourData(const TTableContent& layout, const TSplitTable& data);

// The texts of a table's table rows (thead, tbody, tfoot) as data: covered cells, whose text is
// only their arrow, are empty; summary, caption and block rows are no data.
TSplitTable ContentTexts(const TTableContent& content);

// The one message naming the covered cells that data could not go into; empty when there
// are none. Lists at most maxLines places and counts the rest.
std::string CoveredTextMessage(const std::vector<TCoveredText>& covered, std::size_t maxLines = 30);
