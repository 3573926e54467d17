/*
 * Keeps the row and cell records that go with the grid's texts, and stores the rarely used link
 * and attribute lines of cells outside the records, in one process-wide slot store addressed by
 * 32-bit handles. A TTableCell holds at most one handle: a copy takes a new slot only when there
 * is something to hold, a move passes the handle over, and Release gives it back. TTableModel
 * hands out row and cell records from FRows and FCells, orders them through FRowList and each
 * row's Cells pointers, and creates missing ones on demand, so NewRow, NewCell and EnsureCell call
 * one another. Fits and CheckCapacity bound the table by kCellCeiling cells.
 */
#include "TableModel.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <limits>
#include <mutex>
#include <new>
#include <utility>

#include "Errors.h"
#include "GridData.h"
#include "RoomToGrow.h"

namespace {

// The count with a comma between each group of three digits, as the capacity is written.
std::string Grouped(long long count) {
    // Commas go where the digits left to write are a multiple of three: 1234567 gets them before
    // positions 1 and 4, giving "1,234,567".
    const std::string digits = std::to_string(count);
    std::string grouped;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) {
            grouped += ',';
        }
        grouped += digits[i];
    }
    return grouped;
}

}  // namespace

namespace {

// Shared empty values, returned by reference for cells that hold no handle.
const std::string kNoHref;
const std::vector<std::string> kNoAttributes;

struct TLinkAndAttributes {
    std::vector<std::string> Attributes;
    std::string Href;
};

// The links and attributes of every cell record, each under a 32-bit number, so that a record
// holds 4 bytes for them where a pointer would take 8. Slots are kept where they are as the
// store grows, so a reference to one stays good while its cell holds it; freed slots are used
// again. The lock keeps the store whole should records ever be made on another thread.
class TCellExtras {
public:
    static TCellExtras& Instance() {
        // A function-local static, so every table shares the one store.
        static TCellExtras store;
        return store;
    }
    TCellExtras() = default;
    TCellExtras(const TCellExtras&) = delete;
    TCellExtras& operator=(const TCellExtras&) = delete;
    // FGone is a static member and stays readable after the store itself is destroyed, so Give can
    // see the store is gone.
    ~TCellExtras() { FGone = true; }

    // A handle is the slot index plus one, so 0 always means no slot; a freed slot is reused
    // before the store grows.
    std::uint32_t Take(const TLinkAndAttributes& value) {
        const std::lock_guard lock(FLock);
        if (!FFree.empty()) {
            const std::uint32_t handle = FFree.back();
            FFree.pop_back();
            FSlots[handle - 1] = value;
            return handle;
        }
        // The store stops growing at the largest 32-bit count, where the next handle could no
        // longer be represented.
        if (FSlots.size() >= std::numeric_limits<std::uint32_t>::max()) {
            throw std::bad_alloc();
        }
        FSlots.push_back(value);
        return static_cast<std::uint32_t>(FSlots.size());
    }
    // A record that outlives the store (one in a static made before it) gives nothing back.
    static void Give(std::uint32_t handle) noexcept {
        if (FGone) {
            return;
        }
        TCellExtras& store = Instance();
        const std::lock_guard lock(store.FLock);
        // The slot is emptied at once so its strings give back their memory while it waits to be
        // reused.
        TLinkAndAttributes& slot = store.FSlots[handle - 1];
        slot.Attributes = {};
        slot.Href = {};
        try {
            store.FFree.push_back(handle);
        } catch (...) {
            // Without room to note it, the slot stays unused: a little memory, nothing wrong.
        }
    }
    bool Empty() {
        const std::lock_guard lock(FLock);
        // Every slot free means no cell in any table holds a link or attributes.
        return FSlots.size() == FFree.size();
    }
    TLinkAndAttributes& At(std::uint32_t handle) {
        const std::lock_guard lock(FLock);
        return FSlots[handle - 1];
    }

private:
    static inline std::atomic<bool> FGone = false;
    std::mutex FLock;
    std::deque<TLinkAndAttributes> FSlots;
    std::vector<std::uint32_t> FFree;
};

TLinkAndAttributes& Extras(std::uint32_t handle) {
    return TCellExtras::Instance().At(handle);
}

}  // namespace

// A copy takes a slot of its own only when the source's slot holds something, so copying bare
// cells costs the store nothing.
TTableCell::TTableCell(const TTableCell& other) : Th(other.Th), Em(other.Em), Cover(other.Cover) {
    if (other.FMore) {
        const TLinkAndAttributes& more = Extras(other.FMore);
        if (!more.Href.empty() || !more.Attributes.empty()) {
            FMore = TCellExtras::Instance().Take(more);
        }
    }
}

TTableCell& TTableCell::operator=(const TTableCell& other) {
    if (this != &other) {
        // Copying first and then moving leaves this cell unchanged if Take throws.
        TTableCell copy(other);
        *this = std::move(copy);
    }
    return *this;
}

TTableCell& TTableCell::operator=(TTableCell&& other) noexcept {
    if (this != &other) {
        // This cell's own handle goes back before it takes the other's; other is left with 0, so
        // its destructor gives nothing back.
        Release();
        Th = other.Th;
        Em = other.Em;
        Cover = other.Cover;
        FMore = std::exchange(other.FMore, 0);
    }
    return *this;
}

TTableCell::~TTableCell() {
    Release();
}

void TTableCell::Release() noexcept {
    if (FMore) {
        // FMore is zeroed before Give, so a later Release or destructor cannot return the same
        // handle twice.
        TCellExtras::Give(std::exchange(FMore, 0));
    }
}

bool TTableCell::AnyHasLinkOrAttributes() {
    // The store is shared, so this answers for every cell in every table, not one.
    return !TCellExtras::Instance().Empty();
}

const std::string& TTableCell::Href() const {
    return FMore ? Extras(FMore).Href : kNoHref;
}

void TTableCell::SetHref(std::string href) {
    // Clearing a link on a cell without a handle takes no slot.
    if (!FMore && href.empty()) {
        return;
    }
    if (!FMore) {
        FMore = TCellExtras::Instance().Take({});
    }
    Extras(FMore).Href = std::move(href);
    // A slot left with an empty link and no attributes is given back.
    DropEmpty();
}

const std::vector<std::string>& TTableCell::Attributes() const {
    return FMore ? Extras(FMore).Attributes : kNoAttributes;
}

std::vector<std::string>& TTableCell::EditAttributes() {
    if (!FMore) {
        // The slot is taken before the caller edits; SetAttributes then drops it again if it stays
        // empty.
        FMore = TCellExtras::Instance().Take({});
    }
    return Extras(FMore).Attributes;
}

void TTableCell::SetAttributes(std::vector<std::string> lines) {
    if (!FMore && lines.empty()) {
        return;
    }
    EditAttributes() = std::move(lines);
    DropEmpty();
}

void TTableCell::DropEmpty() {
    if (FMore) {
        const TLinkAndAttributes& more = Extras(FMore);
        if (more.Href.empty() && more.Attributes.empty()) {
            Release();
        }
    }
}

TTableModel::TTableModel(TGridData& grid) : FGrid(grid) {}

void TTableModel::CheckCapacity(long long dataRows, long long dataCols) {
    // Counts below 1 are checked as 1.
    dataRows = std::max(dataRows, 1LL);
    dataCols = std::max(dataCols, 1LL);
    if (Fits(dataRows, dataCols)) {
        return;
    }
    // Reading stops at the first row or cell too many, so the counts are what was reached then.
    throw ETableTooLarge("表が大きすぎるため読み込めません（少なくとも " +
                         std::to_string(dataRows) + " 行 × " + std::to_string(dataCols) +
                         " 列）。読み込めるのはセルが合わせて " + Grouped(kCellCeiling) +
                         " 個までの表です。");
}

bool TTableModel::Fits(long long dataRows, long long dataCols) {
    // Divided rather than multiplied: counts from a hostile file must not overflow.
    return dataRows <= kCellCeiling && dataCols <= kCellCeiling / std::max(dataRows, 1LL);
}

TTableRow& TTableModel::TakeRowSlot() {
    // The slot number returned by NewRow is FRowsUsed after the increment, minus one.
    ++FRowsUsed;
    return FRows.emplace_back();
}

TTableCell& TTableModel::TakeCellSlot() {
    ++FCellsUsed;
    return FCells.emplace_back();
}

int TTableModel::NewRow(int index, int cellCount) {
    TTableRow& row = TakeRowSlot();
    const int slot = FRowsUsed - 1;
    const int count = static_cast<int>(FRowList.size());
    if (index < count) {
        // A negative index inserts at the front; an index at or past the end appends.
        index = std::max(index, 0);
        EnsureCell(index, cellCount - 1);
        FRowList.insert(FRowList.begin() + index, &row);
    } else {
        index = count;
        FRowList.push_back(&row);
    }
    // Negative cellCount reserves nothing and makes no cells.
    row.Cells.reserve(row.Cells.size() + std::max(cellCount, 0));
    for (int k = 0; k < cellCount; ++k) {
        NewCell(index, k);
    }
    return slot;
}

int TTableModel::NewCell(int rowIndex, int colIndex) {
    TTableCell& cell = TakeCellSlot();
    const int slot = FCellsUsed - 1;
    // The row is created if missing and padded up to colIndex - 1, so inserting at colIndex lands
    // at that place; called from EnsureCell's loop with colIndex equal to the row's size, this
    // finds nothing to add.
    EnsureCell(rowIndex, colIndex - 1);
    auto& cells = FRowList[rowIndex]->Cells;
    MakeRoom(cells, 1);
    // A negative colIndex, or one past the end, appends.
    if (colIndex >= 0 && colIndex < static_cast<int>(cells.size())) {
        cells.insert(cells.begin() + colIndex, &cell);
    } else {
        cells.push_back(&cell);
    }
    return slot;
}

bool TTableModel::EnsureCell(int rowIndex, int colIndex) {
    while (rowIndex >= static_cast<int>(FRowList.size())) {
        // Missing rows are appended with as many cells as the grid has data columns, or colIndex +
        // 1 when that is more: with two rows, a grid of 4 columns and EnsureCell(3, 4), rows 2 and
        // 3 come with 5 cells each.
        NewRow(static_cast<int>(FRowList.size()), std::max(FGrid.ColCount() - 1, colIndex + 1));
    }
    // A negative row index makes no rows in the loop above and is refused here.
    if (rowIndex < 0) {
        throw EListError(rowIndex);
    }
    auto& cells = FRowList[rowIndex]->Cells;
    while (colIndex >= static_cast<int>(cells.size())) {
        NewCell(rowIndex, static_cast<int>(cells.size()));
    }
    return true;
}

std::string_view TTableModel::RowKindCaption(TRowKind kind, const std::string& elementName) {
    switch (kind) {
        case TRowKind::rkSummary:
            return "@summary";
        case TRowKind::rkCaption:
            return "caption";
        case TRowKind::rkThead:
            return "thead";
        case TRowKind::rkTfoot:
            return "tfoot";
        case TRowKind::rkTbody:
            return "";
        case TRowKind::rkBlock:
            // This view points into elementName, which must outlive it; RowCaption copies it into
            // a string at once.
            return elementName;
    }
    // Reached only for a kind outside the enumerators, which gets an empty caption.
    return {};
}

std::string TTableModel::RowCaption(TRowKind kind, const std::string& elementName,
                                    bool newGroup) {
    // A tbody row that starts a new group is marked "+tbody"; a plain tbody row shows nothing.
    if (kind == TRowKind::rkTbody && newGroup) {
        return "+tbody";
    }
    return std::string(RowKindCaption(kind, elementName));
}

void TTableModel::ShowRowKind(int gridRow) {
    // Grid row r is model row r - 1, grid row 0 holding no record.
    const TTableRow& row = Row(gridRow - 1);
    // A kind outside the enumerators leaves the caption as it was.
    if (static_cast<unsigned>(row.Kind) > static_cast<unsigned>(TRowKind::rkBlock)) {
        return;
    }
    FGrid.SetCells(0, gridRow, RowCaption(row.Kind, row.ElementName, row.NewGroup));
}

void TTableModel::RebuildModel() {
    for (int r = 1; r < FGrid.RowCount(); ++r) {
        // One record per data row of the grid, with one cell per data column.
        NewRow(r - 1, FGrid.ColCount() - 1);
    }
    // Every fresh row is a tbody row: the one caption goes in at once.
    const TTableRow fresh;
    FGrid.FillFixedColumn(RowCaption(fresh.Kind, fresh.ElementName, fresh.NewGroup));
}

void TTableModel::Restart() {
    // Clearing FCells runs each cell's destructor, which gives its handle back to the store.
    FRowList.clear();
    FRows.clear();
    FCells.clear();
    FRowsUsed = 0;
    FCellsUsed = 0;
}

TTableRow& TTableModel::Row(int rowIndex) {
    // The non-const overloads reuse the const ones, so the bounds checks are written once.
    return const_cast<TTableRow&>(std::as_const(*this).Row(rowIndex));
}

const TTableRow& TTableModel::Row(int rowIndex) const {
    // An index outside the list throws EListError instead of reading past it.
    if (rowIndex < 0 || rowIndex >= static_cast<int>(FRowList.size())) {
        throw EListError(rowIndex);
    }
    return *FRowList[rowIndex];
}

TTableCell& TTableModel::Cell(int rowIndex, int colIndex) {
    return const_cast<TTableCell&>(std::as_const(*this).Cell(rowIndex, colIndex));
}

const TTableCell& TTableModel::Cell(int rowIndex, int colIndex) const {
    const auto& cells = Row(rowIndex).Cells;
    // The column is checked against this row's own cell count.
    if (colIndex < 0 || colIndex >= static_cast<int>(cells.size())) {
        throw EListError(colIndex);
    }
    return *cells[colIndex];
}
