/*
 * Records what a table command changes as a step that can be undone and redone. Before the command
 * runs, a TStepRecorder takes shots of a grid rectangle, of every row, or, in declared mode, of
 * only the rows and cell ranges the command announces through the watch that Parts hands it.
 * Finish compares the shots with the table afterwards. While the layout holds, changes become
 * texts by grid position and record values by address. Otherwise each row gets a splice that keeps
 * its common front and back and pools both differing middles. TTableStep::Apply replays a step:
 * layout first, then texts, record values, row roles and the selection.
 */
#include "TableStep.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>

#include "RoomToGrow.h"

namespace {

// Where row records stand in a row list, found by their address. A step of a long table looks
// up every row once; a hash map of the standard library would allocate a node for each, which
// cost more than the command itself. Open addressing in one array allocates once.
class TRowPlaces {
public:
    // The slot count is the largest power of two not above max(2·count, 16), so it always exceeds
    // count. For example, 100 rows give bit_width(200) − 1 = 7 bits and 128 slots, and 0 rows give
    // 16 slots. While no more than count distinct rows are added, an empty slot remains, which
    // ends every probe.
    explicit TRowPlaces(std::size_t count)
        : FBits(std::bit_width(std::max<std::size_t>(count * 2, 16)) - 1),
          FSlots(std::size_t{1} << FBits) {}
    // Each row's place is its index in rows; a record listed twice keeps its first index.
    template <typename Rows>
    static TRowPlaces Of(const Rows& rows) {
        TRowPlaces places(rows.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            places.Add(rows[i], i);
        }
        return places;
    }
    // The first place given for a row stays.
    void Add(const TTableRow* row, std::size_t place) {
        // Linear probing from the home slot; the mask wraps the index because the slot count is a
        // power of two.
        std::size_t i = Home(row);
        while (FSlots[i].Row && FSlots[i].Row != row) {
            i = (i + 1) & (FSlots.size() - 1);
        }
        if (!FSlots[i].Row) {
            FSlots[i] = {row, place};
        }
    }
    std::optional<std::size_t> Find(const TTableRow* row) const {
        // A probe ends at the first empty slot, since Add never leaves a gap in a row's probe
        // chain and nothing is ever removed.
        for (std::size_t i = Home(row); FSlots[i].Row; i = (i + 1) & (FSlots.size() - 1)) {
            if (FSlots[i].Row == row) {
                return FSlots[i].Place;
            }
        }
        return std::nullopt;
    }
    bool Contains(const TTableRow* row) const { return Find(row).has_value(); }

private:
    struct TSlot {
        const TTableRow* Row = nullptr;
        std::size_t Place = 0;
    };
    // Shifting right by 64 − FBits keeps only the top FBits bits of the product, so the home is
    // always below the slot count; FBits is at least 4, so the shift is at most 60.
    std::size_t Home(const TTableRow* row) const {
        // Fibonacci hashing: records sit at multiples of their size, the high bits mix them.
        return static_cast<std::size_t>(
            (reinterpret_cast<std::uintptr_t>(row) * 0x9E3779B97F4A7C15ull) >> (64 - FBits));
    }

    int FBits;
    std::vector<TSlot> FSlots;
};

const std::vector<std::string> kNoTexts;

// Compares by value, including the link and the attribute lines. A record is compared here with
// its own earlier copy, so the address says nothing.
bool SameRecord(const TTableCell& a, const TTableCell& b) {
    return a.Th == b.Th && a.Em == b.Em && a.Cover == b.Cover && a.Href() == b.Href() &&
           a.Attributes() == b.Attributes();
}

// Estimates the bytes a text holds. Texts of up to 15 characters count only the string object;
// longer ones add their capacity. For example, a 20-character text with capacity 30 counts
// sizeof(std::string) + 30.
std::size_t CostOf(const std::string& text) {
    return sizeof(std::string) + (text.size() > 15 ? text.capacity() : 0);
}

// The link adds only its part beyond the string object, while each attribute line counts whole.
// For example, a cell with a link of capacity 30 and no attributes costs 8 + 30 = 38.
std::size_t CostOf(const TTableCell& cell) {
    std::size_t cost = sizeof(TTableCell) + CostOf(cell.Href()) - sizeof(std::string);
    for (const std::string& attribute : cell.Attributes()) {
        cost += CostOf(attribute);
    }
    return cost;
}

// Pool entries are addresses; the values behind them are counted with the record lists that hold
// them.
std::size_t CostOf(TTableCell* /*record*/) {
    return sizeof(TTableCell*);
}

// The entries before and after that differ, between what the two have in common in front and
// behind; the middles go to the end of pool.
template <typename T>
void Splice(std::span<const T> before, std::span<const T> after, TStepSplice& splice,
            std::vector<T>& pool) {
    // Example: before [a,b,c,d] and after [a,x,d] give front 1 and back 1. The pool then gets b,c
    // (BeforeCount 2) followed by x (AfterCount 1).
    const std::size_t shorter = std::min(before.size(), after.size());
    std::size_t front = 0;
    while (front < shorter && before[front] == after[front]) {
        ++front;
    }
    std::size_t back = 0;
    // Back stops at shorter − front so that front and back never claim the same entry. For
    // example, before [a,a] and after [a] give front 1 and back 0.
    while (back < shorter - front &&
           before[before.size() - 1 - back] == after[after.size() - 1 - back]) {
        ++back;
    }
    splice.Front = front;
    splice.Back = back;
    // The middles are appended at the pool's end, so one pool serves every row of a step and each
    // splice keeps only offsets into it.
    splice.BeforeAt = pool.size();
    splice.BeforeCount = before.size() - front - back;
    pool.insert(pool.end(), before.begin() + static_cast<std::ptrdiff_t>(front),
                before.end() - static_cast<std::ptrdiff_t>(back));
    splice.AfterAt = pool.size();
    splice.AfterCount = after.size() - front - back;
    pool.insert(pool.end(), after.begin() + static_cast<std::ptrdiff_t>(front),
                after.end() - static_cast<std::ptrdiff_t>(back));
}

// The row as the splice leaves it on one side: the middle of that side, from pool, in place of
// what lies between front and back.
template <typename T>
void SpliceInPlace(std::vector<T>& current, const TStepSplice& splice,
                   const std::vector<T>& pool, bool after) {
    // Example: current [a,x,d] with front 1 and back 1, undone to the middle [b,c]. The range
    // between front and back is [x]; b is copied over x, then c is inserted behind it, giving
    // [a,b,c,d].
    const std::size_t front = splice.Front;
    const std::size_t back = splice.Back;
    const auto middle = std::span<const T>(pool).subspan(after ? splice.AfterAt : splice.BeforeAt,
                                                         after ? splice.AfterCount
                                                               : splice.BeforeCount);
    // The row must still have at least front + back entries for the kept ends to exist.
    if (front + back > current.size()) {
        throw std::logic_error("a step was applied to a table it did not come from");
    }
    const auto first = current.begin() + static_cast<std::ptrdiff_t>(front);
    const auto last = current.end() - static_cast<std::ptrdiff_t>(back);
    // Entries the two middles share are overwritten in place; only the surplus is inserted or
    // erased, so the row shifts at most once.
    const std::size_t common = std::min<std::size_t>(last - first, middle.size());
    std::copy_n(middle.begin(), common, first);
    if (common < middle.size()) {
        const auto at = static_cast<std::ptrdiff_t>(front + common);
        MakeRoom(current, middle.size() - common);
        current.insert(current.begin() + at, middle.begin() + static_cast<std::ptrdiff_t>(common),
                       middle.end());
    } else {
        current.erase(first + static_cast<std::ptrdiff_t>(common), last);
    }
}

void ApplyView(TGridData& grid, const TViewPoint& view) {
    const TGridRect& selection = view.Selection;
    // The anchor is the selection's corner opposite the current cell.
    const int anchorCol = view.Col == selection.Left ? selection.Right : selection.Left;
    const int anchorRow = view.Row == selection.Top ? selection.Bottom : selection.Top;
    grid.SelectRange(anchorCol, anchorRow, view.Col, view.Row);
}

}  // namespace

// The two view points are not looked at, so a command that only moved the selection yields an
// empty step.
bool TTableStep::Empty() const {
    return FTexts.empty() && FRecords.empty() && FRoles.empty() && !FLayout;
}

// The bytes the step holds, counted from its changes with the CostOf estimates above.
std::size_t TTableStep::Cost() const {
    std::size_t cost = sizeof(TTableStep);
    for (const TTextChange& text : FTexts) {
        cost += sizeof(TTextChange) + CostOf(text.Before) + CostOf(text.After);
    }
    for (const TRecordChange& record : FRecords) {
        // Each record change holds the record's address and its value on both sides.
        cost += sizeof(TTableCell*) + CostOf(record.Before) + CostOf(record.After);
    }
    for (const TRoleChange& role : FRoles) {
        cost += sizeof(TRoleChange) + CostOf(role.NameBefore) + CostOf(role.NameAfter);
    }
    if (FLayout) {
        cost += (FLayout->RowsBefore.size() + FLayout->RowsAfter.size()) * sizeof(TTableRow*);
        cost += FLayout->Splices.size() * sizeof(TRowSplice);
        for (TTableCell* const record : FLayout->CellPool) {
            cost += CostOf(record);
        }
        for (const std::string& text : FLayout->TextPool) {
            cost += CostOf(text);
        }
        for (const auto& [record, value] : FLayout->LeftRecords) {
            cost += sizeof(record) + CostOf(value);
        }
        for (const auto& [record, value] : FLayout->CameRecords) {
            cost += sizeof(record) + CostOf(value);
        }
    }
    return cost;
}

// Any layout makes the step ckEverything. Without one, text or record changes make it ckCells;
// what remains (roles and the view) is ckRows.
TChangeKind TTableStep::Kind() const {
    if (FLayout) {
        return TChangeKind::ckEverything;
    }
    return FTexts.empty() && FRecords.empty() ? TChangeKind::ckRows : TChangeKind::ckCells;
}

TGridRect TTableStep::Area() const {
    // Listeners refresh what a step touched; the step knows cells by record, so the area is the
    // union of both views' selections and the changed texts, which is all a listener shows.
    TGridRect area = FBefore.Selection;
    // Columns taken from the after view and from text changes widen the left edge no further than
    // column 1. The before selection's left edge is taken as it stands.
    const auto take = [&](int col, int row) {
        area.Left = std::min(area.Left, std::max(col, 1));
        area.Right = std::max(area.Right, col);
        area.Top = std::min(area.Top, row);
        area.Bottom = std::max(area.Bottom, row);
    };
    take(FAfter.Selection.Left, FAfter.Selection.Top);
    take(FAfter.Selection.Right, FAfter.Selection.Bottom);
    for (const TTextChange& text : FTexts) {
        take(text.Col, text.Row);
    }
    return area;
}

void TTableStep::Undo(TTableParts table) const {
    Apply(table, false);
}

void TTableStep::Redo(TTableParts table) const {
    Apply(table, true);
}

// The layout goes first: it restores the row list and the cells of each row, so the record values,
// the role lookups and the view that follow all see the table of that side.
void TTableStep::Apply(TTableParts table, bool redo) const {
    if (FLayout) {
        ApplyLayout(table, redo);
    }
    // Texts are written by grid position, which only steps without a layout record.
    for (const TTextChange& text : FTexts) {
        table.Grid.SetCells(text.Col, text.Row, redo ? text.After : text.Before);
    }
    for (const TRecordChange& record : FRecords) {
        *record.Record = redo ? record.After : record.Before;
    }
    // Roles are written into the row records themselves. The fixed column's caption is rewritten
    // here only for steps without a layout, and only for rows found in the current row list, at
    // grid row index + 1.
    if (!FRoles.empty()) {
        const std::vector<TTableRow*>& rows = table.Model.RowList();
        for (const TRoleChange& role : FRoles) {
            role.Row->Kind = redo ? role.KindAfter : role.KindBefore;
            role.Row->ElementName = redo ? role.NameAfter : role.NameBefore;
            role.Row->NewGroup = redo ? role.NewGroupAfter : role.NewGroupBefore;
            const auto at = std::find(rows.begin(), rows.end(), role.Row);
            if (at != rows.end() && !FLayout) {
                table.Model.ShowRowKind(static_cast<int>(at - rows.begin()) + 1);
            }
        }
    }
    ApplyView(table.Grid, redo ? FAfter : FBefore);
}

// Rebuilds the data rows of the chosen side. Cells and texts are spliced per row, the values of
// records that left or came are written back, and the row list is replaced last.
void TTableStep::ApplyLayout(TTableParts table, bool redo) const {
    const TLayout& layout = *FLayout;
    const int colCount = redo ? layout.ColCountAfter : layout.ColCountBefore;
    const auto splice = [&](std::vector<std::string>& texts, const TRowSplice& row) {
        SpliceInPlace(texts, row.Texts, layout.TextPool, redo);
        SpliceInPlace(row.Row->Cells, row.Cells, layout.CellPool, redo);
    };
    // Redo writes the values records had after the command; undo writes those they had before it
    // left the rows.
    const auto records = [&] {
        for (const auto& [record, value] : redo ? layout.CameRecords : layout.LeftRecords) {
            *record = value;
        }
    };
    // With the same rows on both sides, each splice's At is the row's index on either side, so the
    // splices are applied to the grid rows where they stand.
    if (layout.SameRows) {
        table.Grid.ArrangeDataRows(
            [&](TGridData::TTextRows rows) {
                for (const TRowSplice& row : layout.Splices) {
                    splice(rows[row.At], row);
                }
                return rows;
            },
            colCount);
        records();
        return;
    }
    const std::vector<TTableRow*>& from = redo ? layout.RowsBefore : layout.RowsAfter;
    const std::vector<TTableRow*>& to = redo ? layout.RowsAfter : layout.RowsBefore;

    // Maps each spliced row record to its splice, so the row loop below finds it without a search.
    TRowPlaces splices(layout.Splices.size());
    for (std::size_t i = 0; i < layout.Splices.size(); ++i) {
        splices.Add(layout.Splices[i].Row, i);
    }
    const TRowPlaces fromIndex = TRowPlaces::Of(from);

    // The rows' texts move into their new places; only the spliced parts are copied.
    table.Grid.ArrangeDataRows(
        [&](TGridData::TTextRows current) {
            // Rows not on the from side start with no texts; their splice holds every text as its
            // middle, with front and back 0, and fills them. Texts of rows not on the to side are
            // dropped with current.
            TGridData::TTextRows texts;
            texts.reserve(to.size());
            for (TTableRow* row : to) {
                const auto index = fromIndex.Find(row);
                std::vector<std::string>& rowTexts =
                    index ? texts.emplace_back(std::move(current[*index])) : texts.emplace_back();
                if (const auto found = splices.Find(row)) {
                    splice(rowTexts, layout.Splices[*found]);
                }
            }
            return texts;
        },
        colCount);
    // A row that leaves the table keeps its cells as they were when it left.
    const TRowPlaces staying = TRowPlaces::Of(to);
    // Rows outside the to list are not visited by the arrangement above, so their cells are
    // spliced here. On undo, a row that came in is emptied; on redo, it is filled again from the
    // pool.
    for (const TRowSplice& row : layout.Splices) {
        if (!staying.Contains(row.Row)) {
            SpliceInPlace(row.Row->Cells, row.Cells, layout.CellPool, redo);
        }
    }
    records();
    // Set last, after every row's cells match the side being restored.
    table.Model.RowList() = to;
}

// Scoped mode takes shots of a grid rectangle now; whole mode shoots every row whole. Neither
// gives the command a watch.
TStepRecorder::TStepRecorder(TTableParts table, std::optional<TGridRect> scope)
    : FTable{table.Grid, table.Model},
      FMode(scope ? TMode::tmScoped : TMode::tmWhole),
      FScope(scope),
      FBefore(TViewPoint::Of(table.Grid)),
      FColCount(table.Grid.ColCount()),
      FRowList(table.Model.RowList()) {
    // Clamps the rectangle to the grid: column 0 is the fixed column, and row 0 has no record, so
    // shots start at grid row 1.
    if (FScope) {
        FScope->Left = std::max(FScope->Left, 0);
        FScope->Top = std::max(FScope->Top, 1);
        FScope->Right = std::min(FScope->Right, FColCount - 1);
        FScope->Bottom = std::min(FScope->Bottom, table.Grid.RowCount() - 1);
        // One shot per grid row, in row order, which FinishScoped relies on to find each shot's
        // row. Texts cover every column of the rectangle; cells cover only columns from 1 on.
        for (int r = FScope->Top; r <= FScope->Bottom; ++r) {
            TTableRow* row = FRowList[r - 1];
            TRowShot shot{row, row->Kind, row->ElementName, row->NewGroup};
            shot.CellsAt = FShotCells.size();
            shot.TextsAt = FShotTexts.size();
            for (int c = FScope->Left; c <= FScope->Right; ++c) {
                FShotTexts.push_back(table.Grid.Cells(c, r));
                ++shot.Texts;
                if (c >= 1) {
                    FShotCells.push_back(row->Cells[c - 1]);
                    FShotValues.push_back(*row->Cells[c - 1]);
                    ++shot.Cells;
                }
            }
            FRows.push_back(std::move(shot));
        }
        return;
    }
    // Whole mode shoots every cell and every text of each row, the fixed column included.
    FRows.reserve(FRowList.size());
    for (std::size_t r = 0; r < FRowList.size(); ++r) {
        FRows.push_back(Shoot(static_cast<int>(r), 0, FRowList[r]->Cells.size(), true));
    }
}

// Declared mode takes no shots yet: the command names what it will change through Expect, by way
// of the watch that Parts returns.
TStepRecorder::TStepRecorder(TTableParts table)
    : FTable{table.Grid, table.Model},
      FMode(TMode::tmDeclared),
      FBefore(TViewPoint::Of(table.Grid)),
      FColCount(table.Grid.ColCount()),
      FRowList(table.Model.RowList()) {}

// Only declared mode passes itself as the watch, so only it hears Expect.
TTableParts TStepRecorder::Parts() {
    return {FTable.Grid, FTable.Model, FMode == TMode::tmDeclared ? this : nullptr};
}

void TStepRecorder::Expect(const TChangeScope& scope) {
    const auto widen = [&](int rowIndex, std::size_t lo, std::size_t hi, bool whole) {
        // Row indexes outside the row list taken at construction are ignored; cell bounds are
        // clamped to the row, with hi never below lo.
        if (rowIndex < 0 || rowIndex >= static_cast<int>(FRowList.size())) {
            return;
        }
        const TTableRow* row = FRowList[rowIndex];
        const std::size_t size = row->Cells.size();
        lo = std::min(lo, size);
        hi = std::min(std::max(hi, lo), size);
        // FShotOf maps a row index to its shot in FRows, or −1, so each row has at most one shot.
        int& shot = FShotOf[static_cast<std::size_t>(rowIndex)];
        if (shot < 0) {
            shot = static_cast<int>(FRows.size());
            FRows.push_back(Shoot(rowIndex, lo, hi, whole));
            return;
        }
        // Nothing has changed yet, so a wider shot is taken afresh.
        const TRowShot& taken = FRows[shot];
        // Only a whole shot starts its texts at 0; a partial one starts at lo + 1 or later.
        const bool wasWhole = taken.TextLo == 0;
        // The new shot covers both ranges. For example, an earlier shot of cells 2–4 (CellLo 2,
        // Cells 3) widened by 4–8 is retaken as cells 2–8.
        FRows[shot] = Shoot(rowIndex, std::min(lo, taken.CellLo),
                            std::max(hi, taken.CellLo + taken.Cells), whole || wasWhole);
    };
    // A shot by row: a column command shoots every row, and a map of them would cost a node
    // each.
    FShotOf.resize(FRowList.size(), -1);
    // Each row holds at most one shot, so the reservation never goes beyond the row count.
    std::size_t expected = FRows.size() + scope.LeavingRows.size();
    if (scope.LastRow >= scope.FirstRow) {
        expected += static_cast<std::size_t>(scope.LastRow - scope.FirstRow) + 1;
    }
    FRows.reserve(std::min(expected, FRowList.size()));
    // The rows the command reshapes are shot over Width cells from Front on; what lies behind
    // stays as it is.
    for (int r = scope.FirstRow; r <= scope.LastRow; ++r) {
        widen(r, scope.Front, static_cast<std::size_t>(scope.Front) + scope.Width, false);
    }
    // Rows that may leave the table are shot whole, since a row that leaves takes all of its texts
    // along.
    for (int r : scope.LeavingRows) {
        widen(r, 0, FRowList[r]->Cells.size(), true);
    }
    for (const TGridRect& area : scope.Areas) {
        for (int r = area.Top; r <= area.Bottom; ++r) {
            // Grid rectangles map to model indexes: grid row r is row r − 1, and grid columns Left
            // … Right are cells Left − 1 up to Right exclusive. For example, columns 2–4 give
            // cells 1–3; column 0 clamps to cell 0.
            widen(r - 1, static_cast<std::size_t>(std::max(area.Left - 1, 0)),
                  static_cast<std::size_t>(std::max(area.Right, 0)), false);
        }
    }
}

// Copies the row's role, the addresses and values of cells [lo, hi), and the matching texts into
// the shared pools. The shot keeps only offsets and counts, plus the row's full cell and text
// counts, so that the untouched back can be found later.
TStepRecorder::TRowShot TStepRecorder::Shoot(int rowIndex, std::size_t lo, std::size_t hi,
                                             bool whole) {
    TTableRow* row = FRowList[rowIndex];
    TRowShot shot{row, row->Kind, row->ElementName, row->NewGroup,
                  static_cast<std::size_t>(rowIndex)};
    const auto first = row->Cells.begin() + static_cast<std::ptrdiff_t>(lo);
    const auto last = row->Cells.begin() + static_cast<std::ptrdiff_t>(hi);
    shot.CellLo = lo;
    shot.CellCount = row->Cells.size();
    shot.CellsAt = FShotCells.size();
    shot.Cells = hi - lo;
    FShotCells.insert(FShotCells.end(), first, last);
    for (auto cell = first; cell != last; ++cell) {
        FShotValues.push_back(**cell);
    }
    // The texts run one ahead of the cells: the fixed column, which follows the row's role, is
    // taken only with the whole row.
    const std::vector<std::string>& texts = FTable.Grid.RowTexts(rowIndex + 1);
    shot.TextCount = texts.size();
    // Cell k is grid column k + 1. For example, cells [2, 5) of a row with 10 texts take texts [3,
    // 6); a whole shot takes all 10.
    shot.TextLo = whole ? 0 : std::min(lo + 1, texts.size());
    const std::size_t textHi = std::max(
        whole ? texts.size() : std::min(hi + 1, texts.size()), shot.TextLo);
    shot.TextsAt = FShotTexts.size();
    shot.Texts = textHi - shot.TextLo;
    FShotTexts.insert(FShotTexts.end(), texts.begin() + static_cast<std::ptrdiff_t>(shot.TextLo),
                      texts.begin() + static_cast<std::ptrdiff_t>(textHi));
    return shot;
}

// Records a role change only when the kind, the element name or the new-group flag differs from
// the shot.
void TStepRecorder::AddRoleChange(TTableStep& step, const TRowShot& shot) {
    const TTableRow& row = *shot.Row;
    if (row.Kind != shot.Kind || row.ElementName != shot.ElementName ||
        row.NewGroup != shot.NewGroup) {
        step.FRoles.push_back({shot.Row, shot.Kind, shot.ElementName, row.Kind, row.ElementName,
                               shot.NewGroup, row.NewGroup});
    }
}

// The step gets both view points. Whole and declared recorders always finish as a layout step; a
// scoped one must find the same columns and the same row list.
TTableStep TStepRecorder::Finish(TTableCommand command) {
    TTableStep step;
    step.FCommand = command;
    step.FBefore = FBefore;
    step.FAfter = TViewPoint::Of(FTable.Grid);
    const bool sameLayout =
        FTable.Grid.ColCount() == FColCount && FTable.Model.RowList() == FRowList;
    if (FMode != TMode::tmScoped) {
        FinishLayout(step);
    } else if (sameLayout) {
        FinishScoped(step);
    } else {
        // The shots of a scope cannot take back a moved row or column.
        throw std::logic_error("a command watched within a scope changed the table's layout");
    }
    return step;
}

void TStepRecorder::FinishScoped(TTableStep& step) const {
    const TGridRect& scope = *FScope;
    for (const TRowShot& shot : FRows) {
        // Scoped shots were taken one per grid row from scope.Top, so a shot's position gives its
        // grid row.
        const int r = static_cast<int>(&shot - FRows.data()) + scope.Top;
        AddRoleChange(step, shot);
        // Counts only the columns from 1 on, matching the values that the scoped constructor
        // stored.
        std::size_t value = 0;
        for (int c = scope.Left; c <= scope.Right; ++c) {
            // The fixed column follows the row's role, which the step restores by itself.
            if (c < 1) {
                continue;
            }
            const std::string& before = TextsOf(shot)[c - scope.Left];
            const std::string& after = FTable.Grid.Cells(c, r);
            if (before != after) {
                step.FTexts.push_back({c, r, before, after});
            }
            TTableCell* record = shot.Row->Cells[c - 1];
            const TTableCell& was = ValuesOf(shot)[value];
            if (!SameRecord(was, *record)) {
                step.FRecords.push_back({record, was, *record});
            }
            ++value;
        }
    }
}

// Builds the splices for each shot row and for each row that came into the table. The layout is
// kept only if something in it changed.
void TStepRecorder::FinishLayout(TTableStep& step) const {
    const std::vector<TTableRow*>& rowsAfter = FTable.Model.RowList();
    TTableStep::TLayout layout;
    layout.ColCountBefore = FColCount;
    layout.ColCountAfter = FTable.Grid.ColCount();
    // A table that kept its rows needs neither their lists nor a search for where each went.
    layout.SameRows = FRowList == rowsAfter;
    // Placeholders; they are filled only when the row lists differ.
    TRowPlaces afterIndex(0);
    TRowPlaces before(0);
    if (!layout.SameRows) {
        layout.RowsBefore = FRowList;
        layout.RowsAfter = rowsAfter;
        afterIndex = TRowPlaces::Of(rowsAfter);
        before = TRowPlaces::Of(FRowList);
    }
    // Where the shot's row now stands, or no value if it left the table.
    const auto placeAfter = [&](const TRowShot& shot) -> std::optional<std::size_t> {
        if (layout.SameRows) {
            return shot.Index;
        }
        return afterIndex.Find(shot.Row);
    };
    const auto unexpected = [] {
        // The command changed what it did not say it would: its step could not take it back.
        throw std::logic_error("a command changed a row beyond what it expected to change");
    };

    layout.Splices.reserve(FRows.size());
    for (const TRowShot& shot : FRows) {
        AddRoleChange(step, shot);
        const std::optional<std::size_t> after = placeAfter(shot);
        const std::span<TTableCell* const> cellsBefore = CellsOf(shot);
        const std::span<const TTableCell> values = ValuesOf(shot);
        // What stayed behind the shot in the row is the same on both sides.
        const std::size_t cellBack = shot.CellCount - shot.CellLo - shot.Cells;
        const std::vector<TTableCell*>& cellsNow = shot.Row->Cells;
        if (cellsNow.size() < shot.CellLo + cellBack) {
            unexpected();
        }
        const auto cellsAfter = std::span<TTableCell* const>(cellsNow).subspan(
            shot.CellLo, cellsNow.size() - shot.CellLo - cellBack);
        // At is the row's index after the command; ApplyLayout reads it only when the rows stayed
        // the same.
        TTableStep::TRowSplice splice{shot.Row, after.value_or(0), {}, {}};
        Splice<TTableCell*>(cellsBefore, cellsAfter, splice.Cells, layout.CellPool);
        const std::size_t front = splice.Cells.Front;
        const std::size_t back = splice.Cells.Back;
        // Splice measured front and back within the shot; adding the unshot parts makes them count
        // from the ends of the whole row.
        splice.Cells.Front += shot.CellLo;
        splice.Cells.Back += cellBack;
        // A row that left the table takes its texts along; one that stayed splices them.
        const std::span<const std::string> textsBefore = TextsOf(shot);
        // A row that left needs a whole shot of its texts. They are kept as the before middle with
        // no front or back, so undo rebuilds the row from nothing.
        if (!after) {
            if (shot.TextLo != 0 || shot.Texts != shot.TextCount) {
                unexpected();
            }
            splice.Texts.BeforeAt = layout.TextPool.size();
            splice.Texts.BeforeCount = textsBefore.size();
            layout.TextPool.insert(layout.TextPool.end(), textsBefore.begin(), textsBefore.end());
        } else {
            const std::vector<std::string>& textsNow =
                FTable.Grid.RowTexts(static_cast<int>(*after) + 1);
            const std::size_t textBack = shot.TextCount - shot.TextLo - shot.Texts;
            if (textsNow.size() < shot.TextLo + textBack) {
                unexpected();
            }
            const auto textsAfter = std::span<const std::string>(textsNow).subspan(
                shot.TextLo, textsNow.size() - shot.TextLo - textBack);
            Splice<std::string>(textsBefore, textsAfter, splice.Texts, layout.TextPool);
            splice.Texts.Front += shot.TextLo;
            splice.Texts.Back += textBack;
        }
        // Records that stayed in place may still have changed; those that moved are kept whole.
        const auto compare = [&](std::size_t k) {
            TTableCell* record = cellsBefore[k];
            if (!SameRecord(values[k], *record)) {
                step.FRecords.push_back({record, values[k], *record});
            }
        };
        for (std::size_t k = 0; k < front; ++k) {
            compare(k);
        }
        for (std::size_t k = 0; k < back; ++k) {
            compare(cellsBefore.size() - 1 - k);
        }
        // Records in the before middle keep their values from the shot; undo writes them back.
        for (std::size_t k = front; k < cellsBefore.size() - back; ++k) {
            layout.LeftRecords.emplace_back(cellsBefore[k], values[k]);
        }
        // Records in the after middle keep their current values; redo writes them back.
        for (std::size_t k = front; k < cellsAfter.size() - back; ++k) {
            layout.CameRecords.emplace_back(cellsAfter[k], *cellsAfter[k]);
        }
        // A row whose cells and texts splice to nothing is left out.
        if (!splice.Cells.Empty() || !splice.Texts.Empty()) {
            layout.Splices.push_back(splice);
        }
    }
    // Rows that came into the table bring all of theirs.
    for (std::size_t i = 0; i < rowsAfter.size() && !layout.SameRows; ++i) {
        TTableRow* row = rowsAfter[i];
        if (before.Contains(row)) {
            continue;
        }
        TTableStep::TRowSplice splice{row, 0, {}, {}};
        splice.Cells.AfterAt = layout.CellPool.size();
        splice.Cells.AfterCount = row->Cells.size();
        layout.CellPool.insert(layout.CellPool.end(), row->Cells.begin(), row->Cells.end());
        const std::vector<std::string>& texts = FTable.Grid.RowTexts(static_cast<int>(i) + 1);
        splice.Texts.AfterAt = layout.TextPool.size();
        splice.Texts.AfterCount = texts.size();
        layout.TextPool.insert(layout.TextPool.end(), texts.begin(), texts.end());
        for (TTableCell* cell : row->Cells) {
            layout.CameRecords.emplace_back(cell, *cell);
        }
        layout.Splices.push_back(splice);
    }

    // With the same columns, the same rows and no splices, any changes are the FRecords and FRoles
    // already gathered, and the step stays a cells or rows step.
    const bool layoutChanged = layout.ColCountBefore != layout.ColCountAfter || !layout.SameRows ||
                               !layout.Splices.empty();
    if (layoutChanged) {
        step.FLayout = std::move(layout);
    }
}
