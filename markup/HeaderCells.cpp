/*
 * Lays a markup table's cells out on a grid of slots, honouring colspan and rowspan, then works
 * out which header cells head each cell by the standard's scans. TFormedTable places the rows
 * group by group, moving a foot after the bodies unless the table is Basic. FormRows can run in
 * slices; only when it finishes does it pad the rows, list the row-group headers and index the
 * scans. ScanForHeaders walks those indexes, ImplicitHeaderCells and ImplicitHeaderAxes merge its
 * results with the row-group headers, and ComplexityCause names a header that makes the table
 * complex.
 */
#include "HeaderCells.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "SpanValues.h"
#include "Utf.h"

namespace {

// Keeps the model from taking the memory of the machine for spans typed by hand: the table
// model caps one span at 1000 × 65534 slots, but not how many there are.
constexpr long long kSlotLimit = 50'000'000;

bool SameAscii(std::string_view value, std::string_view keyword) {
    return SameAttributeName(value, keyword);
}


// Only IsBlankText tests decoded code points against this set. SplitOnWhiteSpace splits only on
// what IsAsciiWhiteSpace accepts, so a code point above 0x7F that is in this set stays inside a
// token.
bool IsWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

}  // namespace

// Runs of separators collapse and the ends give no empty tokens, so "  a  b " gives {"a", "b"}.
// Empty or all-blank text gives an empty vector.
std::vector<std::string> SplitOnWhiteSpace(std::string_view text) {
    std::vector<std::string> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsAsciiWhiteSpace(text[i])) {
            ++i;
        }
        const std::size_t begin = i;
        while (i < text.size() && !IsAsciiWhiteSpace(text[i])) {
            ++i;
        }
        if (i > begin) {
            tokens.emplace_back(text.substr(begin, i - begin));
        }
    }
    return tokens;
}

// Empty text counts as blank: the byte loop never runs, and the decoded text is empty.
bool IsBlankText(std::string_view text) {
    // Nearly every text shows a visible character in its first bytes: an ASCII one, or a lead
    // byte no white space starts with (white space beyond ASCII begins C2, E1, E2 or E3).
    // Those are answered without decoding the text.
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            if (!IsWhiteSpace(byte)) {
                return false;
            }
            continue;
        }
        // A lead byte such as C3 (as in "é") answers false at once. Continuation bytes 80–BF and
        // the lead bytes C2 and E1–E3 need a full decode.
        if (byte >= 0xC0 && byte != 0xC2 && (byte < 0xE1 || byte > 0xE3)) {
            return false;
        }
        // The shortcut ends at the first byte it cannot settle. The decode then starts again from
        // the first byte, so the ASCII white space already passed is tested a second time.
        break;
    }
    const std::u16string utf16 = Utf8ToUtf16(text);
    for (std::size_t i = 0; i < utf16.size();) {
        if (!IsWhiteSpace(NextUtf16CodePoint(utf16, i))) {
            return false;
        }
    }
    return true;
}

// Any value other than the four keywords, the empty value included, gives ssAuto. The keywords are
// matched through SameAttributeName.
TScopeState ParseScope(std::string_view value) {
    if (SameAscii(value, "row")) {
        return TScopeState::ssRow;
    }
    if (SameAscii(value, "col")) {
        return TScopeState::ssCol;
    }
    if (SameAscii(value, "rowgroup")) {
        return TScopeState::ssRowGroup;
    }
    if (SameAscii(value, "colgroup")) {
        return TScopeState::ssColGroup;
    }
    return TScopeState::ssAuto;
}

// Passing the largest size_t as the row budget makes one FormRows call form every row, so the
// table is fully formed when construction returns.
TFormedTable::TFormedTable(const TMarkupTable& table) : TFormedTable(table, kInSteps) {
    FormRows(std::numeric_limits<std::size_t>::max());
}

// Holds a pointer to the markup, which must outlive this object. Only the row order is set here.
// The caller must call FormRows until it returns true before using CellAt across whole rows,
// NextInScan or RowGroupHeaders.
TFormedTable::TFormedTable(const TMarkupTable& table, TInSteps) : FTable(&table) {
    // Sized once: a table of a million cells would otherwise be copied as it grows.
    std::size_t rows = 0;
    std::size_t cells = 0;
    for (const TMarkupGroup& group : table.Groups) {
        rows += group.Rows.size();
        for (const TMarkupRow& row : group.Rows) {
            cells += row.Cells.size();
        }
    }
    FSlots.reserve(rows);
    FCells.reserve(cells);
    // The foot is formed after the bodies, wherever the markup puts it.
    const auto groups = static_cast<int>(table.Groups.size());
    // For example, groups [tfoot, tbody, tbody] give the order 1, 2, 0. In a Basic table every
    // group keeps its markup order.
    for (int g = 0; g < groups; ++g) {
        if (table.Basic || table.Groups[g].Kind != TRowKind::rkTfoot) {
            FOrder.push_back(g);
        }
    }
    for (int g = 0; g < groups && !table.Basic; ++g) {
        if (table.Groups[g].Kind == TRowKind::rkTfoot) {
            FOrder.push_back(g);
        }
    }
}

// Forms at most `rows` more rows, resuming from FGroupAt and FRowAt. It returns false when the
// budget runs out while rows are still waiting. With a budget of 3, three rows are formed and the
// fourth stops the loop.
bool TFormedTable::FormRows(std::size_t rows) {
    for (; FGroupAt < FOrder.size(); ++FGroupAt, FRowAt = 0) {
        const TMarkupGroup& group = FTable->Groups[FOrder[FGroupAt]];
        // A slice that resumes in the middle of a group keeps the start height and first cell
        // recorded when the group began.
        if (FRowAt == 0) {
            FGroupStart = Height();
            FGroupFirstCell = FCells.size();
        }
        for (; FRowAt < group.Rows.size(); ++FRowAt) {
            if (rows-- == 0) {
                return false;
            }
            ProcessRow(group.Rows[FRowAt]);
        }
        // The height counts the rows that rowspans pushed past the group's markup rows. Two markup
        // rows holding a cell with rowspan=4 give a height of 4 and a row count of 2. A group that
        // adds no rows gets no entry.
        if (!FTable->Basic && Height() > FGroupStart) {
            const int index = static_cast<int>(FRowGroups.size());
            FRowGroups.push_back({FGroupStart, Height() - FGroupStart,
                                  static_cast<int>(group.Rows.size()), group.Kind});
            // The group's cells are the ones its rows added: cells of earlier groups all start
            // above it.
            for (std::size_t i = FGroupFirstCell; i < FCells.size(); ++i) {
                FCells[i].RowGroup = index;
            }
        }
        // Closes the rows opened by rowspans and stops rowspan=0 cells at this group's end, before
        // the next group starts at the new height.
        EndRowGroup();
    }
    // This runs once. Every row is padded to FWidth with kNoCell, so CellAt and the scan indexes
    // see a rectangular grid.
    if (!FFormed) {
        FFormed = true;
        for (std::vector<int>& row : FSlots) {
            row.resize(FWidth, kNoCell);
        }
        for (int i = 0; i < static_cast<int>(FCells.size()); ++i) {
            if (FCells[i].Header && FCells[i].Scope == TScopeState::ssRowGroup) {
                FRowGroupHeaders.push_back(i);
            }
        }
        FColumnHasData.resize(FWidth, 0);
        IndexScans();
    }
    return true;
}

// For each slot, FNextLeft and FNextUp store the nearest earlier slot in that row or column that
// the scan must visit, or -1 if there is none.
void TFormedTable::IndexScans() {
    const int width = FWidth;
    const int height = Height();
    FNextLeft.assign(static_cast<std::size_t>(width) * height, -1);
    FNextUp.assign(static_cast<std::size_t>(width) * height, -1);
    // 0: no cell or several, skipped by the scan; 1: a data cell; 2: a header cell.
    const auto kind = [this](int x, int y) {
        const int cell = CellAt(x, y);
        return cell < 0 ? 0 : FCells[cell].Header ? 2 : 1;
    };
    // A scan only needs the header cells and the data cells that end a header block: the data
    // cell met first after a header. Every other slot changes nothing, so the scan jumps over
    // it.
    const auto index = [](int length, auto slot, auto next) {
        // The backward pass keeps in `afterwards` the kind of the nearest filled slot already
        // passed by a scan heading toward index 0. For kinds [2,1,1,2,1], wanted is [1,0,1,1,0],
        // and next becomes [-1,0,0,2,3]: from x=4 the scan visits 3, then 2, then 0.
        std::vector<char> wanted(length, 0);
        int afterwards = 0;
        for (int i = length - 1; i >= 0; --i) {
            const int k = slot(i);
            wanted[i] = k == 2 || (k == 1 && afterwards == 2);
            afterwards = k != 0 ? k : afterwards;
        }
        int last = -1;
        for (int i = 0; i < length; ++i) {
            next(i) = last;
            last = wanted[i] ? i : last;
        }
    };
    for (int y = 0; y < height; ++y) {
        index(
            width, [&](int x) { return kind(x, y); },
            [&](int x) -> int& { return FNextLeft[static_cast<std::size_t>(y) * width + x]; });
    }
    for (int x = 0; x < width; ++x) {
        index(
            height, [&](int y) { return kind(x, y); },
            [&](int y) -> int& { return FNextUp[static_cast<std::size_t>(y) * width + x]; });
    }
    // A column of thousands of header cells that head nothing (th in rows of data, say) would
    // otherwise be walked whole from each of its cells.
    FFirstRowHeaderX.assign(height, width);
    FFirstColumnHeaderY.assign(width, height);
    // A value of -1 marks a cell not yet classified, so a cell spanning many slots is tested only
    // once.
    std::vector<signed char> rowHeader(FCells.size(), -1);
    std::vector<signed char> columnHeader(FCells.size(), -1);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int cell = CellAt(x, y);
            if (cell < 0) {
                continue;
            }
            if (rowHeader[cell] < 0) {
                rowHeader[cell] = IsRowHeader(cell);
                columnHeader[cell] = IsColumnHeader(cell);
            }
            if (rowHeader[cell]) {
                FFirstRowHeaderX[y] = std::min(FFirstRowHeaderX[y], x);
            }
            if (columnHeader[cell]) {
                FFirstColumnHeaderY[x] = std::min(FFirstColumnHeaderY[x], y);
            }
        }
    }
}

// A scan toward the start can only find a header if one lies strictly before (x, y). Coordinates
// past the indexed grid answer false.
bool TFormedTable::MayFindHeaders(int x, int y, bool left) const {
    return left ? y < static_cast<int>(FFirstRowHeaderX.size()) && FFirstRowHeaderX[y] < x
                : x < static_cast<int>(FFirstColumnHeaderY.size()) && FFirstColumnHeaderY[x] < y;
}

// Performs no bounds check: x and y must lie inside the fully formed grid.
int TFormedTable::NextInScan(int x, int y, bool left) const {
    const std::size_t slot = static_cast<std::size_t>(y) * FWidth + x;
    return left ? FNextLeft[slot] : FNextUp[slot];
}

// Works while the table is still forming, when rows have different lengths. A slot outside any row
// reads as kNoCell.
int TFormedTable::CellAt(int x, int y) const {
    if (y < 0 || y >= Height() || x < 0 || x >= static_cast<int>(FSlots[y].size())) {
        return kNoCell;
    }
    return FSlots[y][x];
}

// FSlots, FRowGridRows and FRowHasData grow together, so all three keep the length Height(). The
// returned reference must be used before another Slot call grows the same row.
int& TFormedTable::Slot(int x, int y) {
    if (y >= Height()) {
        FSlots.resize(y + 1);
        FRowGridRows.resize(y + 1, 0);
        FRowHasData.resize(y + 1, 0);
    }
    std::vector<int>& row = FSlots[y];
    if (x >= static_cast<int>(row.size())) {
        row.resize(x + 1, kNoCell);
    }
    return row[x];
}

// A second cell on a slot turns it into kSeveralCells and records only the newcomer. A span
// crossing several such slots in a row is listed once, because a repeat of the last entry is
// skipped.
void TFormedTable::Cover(int cell, int x, int y) {
    int& slot = Slot(x, y);
    if (slot == kNoCell) {
        slot = cell;
    } else {
        slot = kSeveralCells;
        if (FOverlapping.empty() || FOverlapping.back() != cell) {
            FOverlapping.push_back(cell);
        }
    }
    // Only data cells mark their rows and columns, and those marks decide how IsColumnHeader and
    // IsRowHeader treat auto-scoped headers.
    if (!FCells[cell].Header) {
        FRowHasData[y] = 1;
        if (x >= static_cast<int>(FColumnHasData.size())) {
            FColumnHasData.resize(x + 1, 0);
        }
        FColumnHasData[x] = 1;
    }
}

// Each rowspan=0 cell that does not yet reach FCurrentY grows by exactly that one row.
void TFormedTable::GrowDownward() {
    for (const int index : FDownward) {
        TFormedCell& cell = FCells[index];
        if (cell.Y + cell.Height <= FCurrentY) {
            cell.Height = FCurrentY - cell.Y + 1;
            for (int x = cell.X; x < cell.X + cell.Width; ++x) {
                Cover(index, x, FCurrentY);
            }
        }
    }
}

void TFormedTable::EndRowGroup() {
    while (FCurrentY < Height()) {
        GrowDownward();
        ++FCurrentY;
    }
    FDownward.clear();
}

// A row with no cells still creates its row of slots, so it counts in Height() and gets its entry
// in FRowGridRows.
void TFormedTable::ProcessRow(const TMarkupRow& row) {
    if (Height() == FCurrentY) {
        Slot(0, FCurrentY);
    }
    FSlots[FCurrentY].reserve(std::max<std::size_t>(FWidth, row.Cells.size()));
    FRowGridRows[FCurrentY] = row.GridRow;
    // Rowspan=0 cells from earlier rows claim this row's slots before new cells are placed, so the
    // new cells skip them.
    GrowDownward();
    int x = 0;
    for (const TMarkupCell& source : row.Cells) {
        // Slots taken by rowspans from above are skipped. Past FWidth every slot is free.
        while (x < FWidth && CellAt(x, FCurrentY) != kNoCell) {
            ++x;
        }
        const auto colspanValue = WrittenAttribute(source.Attributes, "colspan");
        const auto rowspanValue = WrittenAttribute(source.Attributes, "rowspan");
        const long long colspan = colspanValue ? ColSpanOf(*colspanValue) : 1;
        const long long rowspanRows = rowspanValue ? RowSpanOf(*rowspanValue) : 1;
        // Rowspan 0 places the cell one row high. GrowDownward then stretches it to the end of its
        // row group.
        const bool downward = rowspanRows == 0;
        const long long rowspan = downward ? 1LL : rowspanRows;
        // The check uses the grid's size after this cell, in long long. For example, colspan 1000
        // at x=0 with rowspan 60000 gives 60,000,000 slots, which is over the limit. It throws
        // before the cell is added.
        if ((std::max<long long>(FWidth, x + colspan)) *
                std::max<long long>(Height(), FCurrentY + rowspan) >
            kSlotLimit) {
            throw std::length_error("表が大きすぎます (結合の幅と高さを確かめてください)");
        }
        FWidth = std::max(FWidth, x + static_cast<int>(colspan));
        TFormedCell cell;
        cell.X = x;
        cell.Y = FCurrentY;
        cell.Width = static_cast<int>(colspan);
        cell.Height = static_cast<int>(rowspan);
        cell.Header = source.Th;
        if (source.Th) {
            cell.Scope = ParseScope(WrittenAttribute(source.Attributes, "scope").value_or(""));
        }
        // A cell with child elements is never empty, whatever its text.
        cell.Empty = !source.HasElements && IsBlankText(source.Text);
        cell.GridRow = row.GridRow;
        cell.Source = &source;
        const int index = static_cast<int>(FCells.size());
        FCells.push_back(cell);
        for (int y = cell.Y; y < cell.Y + cell.Height; ++y) {
            for (int cx = cell.X; cx < cell.X + cell.Width; ++cx) {
                Cover(index, cx, y);
            }
        }
        if (downward) {
            FDownward.push_back(index);
        }
        x += cell.Width;
    }
    ++FCurrentY;
}

// Only Empty is recomputed. The scan indexes depend on Header, Scope and the data flags, not on
// text, so they stay valid.
void TFormedTable::SourceTextChanged(int index) {
    TFormedCell& cell = FCells[index];
    cell.Empty = !cell.Source->HasElements && IsBlankText(cell.Source->Text);
}

// An auto-scoped header is a column header when none of the rows it spans holds a data cell.
bool TFormedTable::IsColumnHeader(int index) const {
    const TFormedCell& cell = FCells[index];
    if (!cell.Header) {
        return false;
    }
    if (cell.Scope == TScopeState::ssCol) {
        return true;
    }
    if (cell.Scope != TScopeState::ssAuto) {
        return false;
    }
    for (int y = cell.Y; y < cell.Y + cell.Height; ++y) {
        if (FRowHasData[y]) {
            return false;
        }
    }
    return true;
}

// Column-header status takes precedence. An auto-scoped header that is not a column header is a
// row header only when no column it spans holds a data cell in any row.
bool TFormedTable::IsRowHeader(int index) const {
    const TFormedCell& cell = FCells[index];
    if (!cell.Header) {
        return false;
    }
    if (cell.Scope == TScopeState::ssRow) {
        return true;
    }
    if (cell.Scope != TScopeState::ssAuto || IsColumnHeader(index)) {
        return false;
    }
    for (int x = cell.X; x < cell.X + cell.Width; ++x) {
        if (FColumnHasData[x]) {
            return false;
        }
    }
    return true;
}

namespace {

// The internal scan of the standard from (x, y) in one direction (dx = −1 or dy = −1). A header
// block is a run of header cells; once a data cell ends a block, its headers become opaque and hide
// headers of the same position and size further on.
void ScanForHeaders(const TFormedTable& table, int principal, std::vector<int>& headers, int x,
                    int y, int dx, int dy) {
    if (!table.MayFindHeaders(x, y, dx != 0)) {
        return;
    }
    const std::vector<TFormedCell>& cells = table.Cells();
    std::vector<int> opaque;
    // A header principal opens the first block, so the first data cell met turns it opaque.
    bool inHeaderBlock = cells[principal].Header;
    std::vector<int> block;
    if (inHeaderBlock) {
        block.push_back(principal);
    }
    for (;;) {
        if (dx != 0) {
            x = table.NextInScan(x, y, true);
        } else {
            y = table.NextInScan(x, y, false);
        }
        if (x < 0 || y < 0) {
            return;
        }
        const int current = table.CellAt(x, y);
        if (current < 0) {
            continue;
        }
        const TFormedCell& cell = cells[current];
        if (cell.Header) {
            inHeaderBlock = true;
            block.push_back(current);
            bool blocked = false;
            // A blocked header still joins the block, so it can turn opaque and hide matching
            // headers further on.
            if (dx == 0) {
                blocked =
                    std::any_of(opaque.begin(), opaque.end(),
                                [&](int o) {
                                    return cells[o].X == cell.X && cells[o].Width == cell.Width;
                                }) ||
                    !table.IsColumnHeader(current);
            } else {
                blocked =
                    std::any_of(opaque.begin(), opaque.end(),
                                [&](int o) {
                                    return cells[o].Y == cell.Y && cells[o].Height == cell.Height;
                                }) ||
                    !table.IsRowHeader(current);
            }
            if (!blocked) {
                headers.push_back(current);
            }
        } else if (inHeaderBlock) {
            inHeaderBlock = false;
            opaque.insert(opaque.end(), block.begin(), block.end());
            block.clear();
        }
    }
}

}  // namespace

namespace {

// The scans to the left (row headers) and upwards (column headers), and the row-group headers,
// each in the order the standard finds them.
struct TScans {
    std::vector<int> Left;
    std::vector<int> Up;
    std::vector<int> RowGroup;
};

// One leftward scan runs for each row the cell spans, from its left edge, and one upward scan for
// each column, from its top. Results may repeat cells; TakeHeaders drops the repeats.
TScans ScanAll(const TFormedTable& table, int principal) {
    const std::vector<TFormedCell>& cells = table.Cells();
    const TFormedCell& cell = cells[principal];
    TScans scans;
    for (int y = cell.Y; y < cell.Y + cell.Height; ++y) {
        ScanForHeaders(table, principal, scans.Left, cell.X, y, -1, 0);
    }
    for (int x = cell.X; x < cell.X + cell.Width; ++x) {
        ScanForHeaders(table, principal, scans.Up, x, cell.Y, 0, -1);
    }
    if (cell.RowGroup >= 0) {
        for (const int i : table.RowGroupHeaders()) {
            const TFormedCell& other = cells[i];
            // Row-group headers of the same group count when they start no further right and no
            // lower than the cell's last column and row.
            if (other.RowGroup == cell.RowGroup && other.X <= cell.X + cell.Width - 1 &&
                other.Y <= cell.Y + cell.Height - 1) {
                scans.RowGroup.push_back(i);
            }
        }
    }
    return scans;
}

// Leaves out empty cells, the cell itself and what result holds already.
void TakeHeaders(const TFormedTable& table, int principal, const std::vector<int>& found,
                 std::vector<int>& result, const std::vector<int>& taken = {}) {
    for (const int h : found) {
        if (h != principal && !table.Cells()[h].Empty &&
            std::find(result.begin(), result.end(), h) == result.end() &&
            std::find(taken.begin(), taken.end(), h) == taken.end()) {
            result.push_back(h);
        }
    }
}

}  // namespace

std::vector<int> ImplicitHeaderCells(const TFormedTable& table, int principal) {
    const TScans scans = ScanAll(table, principal);
    // The markup has no column groups, so no header is a column-group header of a cell.
    std::vector<int> result;
    for (const std::vector<int>* found : {&scans.Left, &scans.Up, &scans.RowGroup}) {
        TakeHeaders(table, principal, *found, result);
    }
    return result;
}

// Row holds the row-group headers, then the leftward finds. Column holds the upward finds not
// already in Row, sorted top first, then left to right.
THeaderAxes ImplicitHeaderAxes(const TFormedTable& table, int principal) {
    const TScans scans = ScanAll(table, principal);
    const std::vector<TFormedCell>& cells = table.Cells();
    THeaderAxes axes;
    // Row-group headers stand outside the row headers of their rows.
    TakeHeaders(table, principal, scans.RowGroup, axes.Row);
    TakeHeaders(table, principal, scans.Left, axes.Row);
    TakeHeaders(table, principal, scans.Up, axes.Column, axes.Row);
    const auto outermostFirst = [&](bool byRow) {
        return [&cells, byRow](int a, int b) {
            const TFormedCell& p = cells[a];
            const TFormedCell& q = cells[b];
            return byRow ? std::pair(p.Y, p.X) < std::pair(q.Y, q.X)
                         : std::pair(p.X, p.Y) < std::pair(q.X, q.Y);
        };
    };
    std::stable_sort(axes.Column.begin(), axes.Column.end(), outermostFirst(true));
    // The row-group headers keep their place before the scan's own row headers.
    const auto scanned = axes.Row.begin() +
                         static_cast<std::ptrdiff_t>(std::count_if(
                             axes.Row.begin(), axes.Row.end(), [&](int h) {
                                 return std::find(scans.RowGroup.begin(), scans.RowGroup.end(),
                                                  h) != scans.RowGroup.end();
                             }));
    std::stable_sort(scanned, axes.Row.end(), outermostFirst(false));
    return axes;
}

// Returns the first header cell, in cell order, that makes the table complex, or -1 when the table
// is simple. Causes are: a spanning header, a header off the first row and first column, a group
// scope, column headers in two rows, or row headers in two columns.
int ComplexityCause(const TFormedTable& table) {
    const std::vector<TFormedCell>& cells = table.Cells();
    int columnHeaderRow = -1;
    int rowHeaderColumn = -1;
    for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
        const TFormedCell& cell = cells[i];
        if (!cell.Header) {
            continue;
        }
        if (cell.Width > 1 || cell.Height > 1 || (cell.X > 0 && cell.Y > 0) ||
            cell.Scope == TScopeState::ssRowGroup || cell.Scope == TScopeState::ssColGroup) {
            return i;
        }
        if (table.IsColumnHeader(i)) {
            if (columnHeaderRow >= 0 && columnHeaderRow != cell.Y) {
                return i;
            }
            columnHeaderRow = cell.Y;
        } else if (table.IsRowHeader(i)) {
            if (rowHeaderColumn >= 0 && rowHeaderColumn != cell.X) {
                return i;
            }
            rowHeaderColumn = cell.X;
        }
    }
    // A row with a data cell and two or more header cells.
    std::vector<int> headersInRow(table.Height(), 0);
    std::vector<int> secondHeader(table.Height(), -1);
    std::vector<char> dataInRow(table.Height(), 0);
    for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
        const int y = cells[i].Y;
        if (!cells[i].Header) {
            dataInRow[y] = 1;
        } else if (++headersInRow[y] == 2) {
            secondHeader[y] = i;
        }
    }
    for (int y = 0; y < table.Height(); ++y) {
        if (dataInRow[y] && secondHeader[y] >= 0) {
            return secondHeader[y];
        }
    }
    return -1;
}
