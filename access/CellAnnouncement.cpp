/*
 * Builds what a screen reader would say on reaching a grid cell. AnnounceCell reads the formed
 * table's row groups, its first caption and the cell's text, and takes header cells from the
 * cell's headers attribute through NamedHeaders, or from ImplicitHeaderAxes when there is none.
 * TCellAnnouncer listens to the document: a text typed into one cell is queued and later patched
 * into the kept markup, while any other change marks the table stale. Prepare keeps, resumes or
 * restarts forming. GoOnForming lays out and forms the table in 64-row slices against a deadline,
 * then fills FCellIndex. Announce answers through that index.
 */
#include "CellAnnouncement.h"

#include <algorithm>
#include <span>

#include "CellMerging.h"
#include "GridData.h"
#include "TableDocument.h"

namespace {

// One line, as a screen reader says it: a line break is a pause, not a new announcement.
std::string SpokenText(const std::string& text) {
    // Breaks and tabs become spaces after trimming, so "東京\n本店" is spoken as "東京 本店".
    std::string spoken(TrimControls(text));
    for (char& c : spoken) {
        if (c == '\n' || c == '\r' || c == '\t') {
            c = ' ';
        }
    }
    return spoken;
}

std::string Joined(const std::vector<std::string>& parts, const char* separator) {
    std::string joined;
    for (const std::string& part : parts) {
        // The separator goes only between parts: {"A", "B"} with " / " gives "A / B". An empty
        // first part leaves joined empty, so {"", "B"} gives "B".
        joined += (joined.empty() ? "" : separator) + part;
    }
    return joined;
}

// The header cells a headers attribute names: cells of the same table with that id, never
// the cell itself, each once.
THeaderAxes NamedHeaders(const TFormedTable& formed, int index, std::string_view value) {
    const std::vector<TFormedCell>& cells = formed.Cells();
    const TFormedCell& principal = cells[index];
    THeaderAxes axes;
    // Each token takes the first other cell carrying that id, because of the break; a later cell
    // with the same id is not found.
    for (const std::string& token : SplitOnWhiteSpace(value)) {
        for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
            if (i == index || WrittenAttribute(cells[i].Source->Attributes, "id") != token) {
                continue;
            }
            const TFormedCell& cell = cells[i];
            // A cell ending at or above the principal cell's top is a column header, and any other
            // is a row header. With the principal at Y=3, a header at Y=1 with Height 2 ends at 3,
            // so it is a column header.
            std::vector<int>& axis = cell.Y + cell.Height <= principal.Y ? axes.Column : axes.Row;
            // Tokens repeated, or naming the same cell twice, add it once.
            if (std::find(axis.begin(), axis.end(), i) == axis.end()) {
                axis.push_back(i);
            }
            break;
        }
    }
    // Whatever order the tokens came in, column headers go top to bottom then left to right, and
    // row headers left to right then top to bottom.
    std::stable_sort(axes.Column.begin(), axes.Column.end(), [&](int a, int b) {
        return std::pair(cells[a].Y, cells[a].X) < std::pair(cells[b].Y, cells[b].X);
    });
    std::stable_sort(axes.Row.begin(), axes.Row.end(), [&](int a, int b) {
        return std::pair(cells[a].X, cells[a].Y) < std::pair(cells[b].X, cells[b].Y);
    });
    return axes;
}

}  // namespace

bool TAnnouncement::NoHeader() const {
    // An empty cell is only "blank" to a reader; a missing header matters where there is text.
    return InTable && !Header && !Text.empty() && ColumnHeaders.empty() && RowHeaders.empty();
}

std::string TAnnouncement::TablePart(bool entering) const {
    // The caption is spoken only on entering, and never for a row outside a table.
    if (!InTable || !entering) {
        return {};
    }
    return Caption.empty() ? "表 — " : "表「" + Caption + "」 — ";
}

std::string TAnnouncement::HeaderPart() const {
    // A header cell without headers of its own gives an empty part, which Spoken leaves out
    // together with its dash.
    if (NoHeader()) {
        return "見出しなし";
    }
    std::vector<std::string> headers = ColumnHeaders;
    headers.insert(headers.end(), RowHeaders.begin(), RowHeaders.end());
    return Joined(headers, " / ");
}

std::string TAnnouncement::TextPart() const {
    if (!InTable) {
        switch (Role) {
            case TRowKind::rkCaption:
                return "表のキャプション「" + Text + "」";
            case TRowKind::rkSummary:
                return "表の summary「" + Text + "」 (多くのスクリーンリーダーは読みません)";
            default:
                return "表の外の文章「" + Text + "」";
        }
    }
    return Text.empty() ? "空白" : Text;
}

std::string TAnnouncement::Spoken(bool entering) const {
    const std::string headers = HeaderPart();
    // Entering a table captioned 売上 at a cell "140" under "2024年" gives "表「売上」 — 2024年 — 140".
    return TablePart(entering) + (headers.empty() ? "" : headers + " — ") + TextPart();
}

TAnnouncement AnnounceCell(const TMarkupTable& table, const TFormedTable& formed, int index) {
    const std::vector<TFormedCell>& cells = formed.Cells();
    const TFormedCell& cell = cells[index];
    TAnnouncement announcement;
    announcement.InTable = true;
    announcement.Role = TRowKind::rkTbody;
    // The role comes from the last row group whose rows Start … Start+Height−1 hold the cell's top
    // row; it stays tbody when no group holds it.
    for (const TFormedRowGroup& group : formed.RowGroups()) {
        if (cell.Y >= group.Start && cell.Y < group.Start + group.Height) {
            announcement.Role = group.Kind;
        }
    }
    announcement.TableFirstRow = table.FirstRow;
    if (!table.Captions.empty()) {
        // Only the first caption is spoken.
        announcement.Caption = SpokenText(table.Captions.front().second);
    }
    announcement.Text = SpokenText(cell.Source->Text);
    announcement.Header = cell.Header;
    const auto headers = WrittenAttribute(cell.Source->Attributes, "headers");
    const THeaderAxes axes =
        headers ? NamedHeaders(formed, index, *headers) : ImplicitHeaderAxes(formed, index);
    for (const int h : axes.Column) {
        announcement.ColumnHeaders.push_back(SpokenText(cells[h].Source->Text));
    }
    for (const int h : axes.Row) {
        announcement.RowHeaders.push_back(SpokenText(cells[h].Source->Text));
    }
    return announcement;
}

TCellAnnouncer::TCellAnnouncer(TTableDocument& document) : FDocument(document) {
    // Registered for the announcer's lifetime; the destructor removes it before the announcer is
    // gone.
    FDocument.AddListener(*this);
}

TCellAnnouncer::~TCellAnnouncer() {
    FDocument.RemoveListener(*this);
}

void TCellAnnouncer::TableChanged(const TTableChange& change) {
    const TGridRect& area = change.Area;
    // Texts typed while a table is half formed reach it once it is formed, as they would a
    // table formed already.
    if (change.Command == TTableCommand::tcText && change.Kind == TChangeKind::ckCells &&
        area.Left == area.Right && area.Top == area.Bottom) {
        FTexts.emplace_back(area.Left, area.Top);
    } else {
        FStale = true;
    }
}

bool TCellAnnouncer::TakeTexts() {
    // The queue is emptied whatever the outcome; forming again reads every text from the grid
    // anyway.
    const std::vector<std::pair<int, int>> texts = std::exchange(FTexts, {});
    if (!FFormed) {
        // With no formed table, only an empty queue leaves nothing to do.
        return texts.empty();
    }
    const int width = FDocument.Grid().ColCount() - 1;
    for (const auto& [col, row] : texts) {
        // Cells outside the formed rows, and grid column 0, are not in the table.
        if (row < FFirstRow || row > FLastRow || col < 1 || col > width) {
            continue;
        }
        // A caption or summary row's text changes more than one cell, so false makes Prepare form
        // the table again.
        if (!IsGroupKind(FDocument.Model().Row(row - 1).Kind)) {
            return false;
        }
        // FCellIndex is row by row, width cells a row: with width 5 and a table from row 10, cell
        // (3, 12) is at (12−10)·5+2 = 12.
        const int index = FCellIndex[static_cast<std::size_t>(row - FFirstRow) * width + (col - 1)];
        if (index < 0) {
            continue;  // a cell under a merge, which the markup leaves out
        }
        const std::string& text = FDocument.Grid().Cells(col, row);
        // Each markup cell at that grid position takes the text, and the formed cell is then told
        // of it.
        for (TMarkupGroup& group : FTable->Groups) {
            for (TMarkupRow& markupRow : group.Rows) {
                if (markupRow.GridRow != row) {
                    continue;
                }
                for (TMarkupCell& cell : markupRow.Cells) {
                    if (cell.GridCol == col) {
                        // As the layout writes it: the filler stands for an empty text.
                        cell.Text = text.empty() ? FPreferences.EmptyCells : text;
                    }
                }
            }
        }
        FFormed->SourceTextChanged(index);
    }
    return true;
}

bool TCellAnnouncer::Prepare(int gridRow, const TOutputPreferences& preferences,
                             TClock::time_point deadline) {
    const TGridData& grid = FDocument.Grid();
    // Row 0, rows past the end, and caption, summary and block rows need no forming.
    if (gridRow < 1 || gridRow >= grid.RowCount() ||
        !IsGroupKind(FDocument.Model().Row(gridRow - 1).Kind)) {
        return true;  // no table cell: nothing to form
    }
    // The kept table serves only when not stale, made with equal preferences, and spanning
    // gridRow.
    const bool current =
        !FStale && preferences == FPreferences && gridRow >= FFirstRow && gridRow <= FLastRow;
    if (current && !FForming && TakeTexts()) {
        return true;
    }
    // An unfinished table that still serves is continued; otherwise forming starts over.
    if (!current || !FForming) {
        StartForming(gridRow, preferences);
    }
    return GoOnForming(deadline);
}

void TCellAnnouncer::StartForming(int gridRow, const TOutputPreferences& preferences) {
    FStale = false;
    FTexts.clear();
    FPreferences = preferences;
    DropFormed();
    // A table is a run of summary, caption and group rows, each joining the one before it;
    // only the roles are read to find it, and only its rows are laid out.
    const auto& rows = FDocument.Model().RowList();
    // Grid row r is model row r−1.
    const auto kind = [&](int r) { return rows[r - 1]->Kind; };
    // Row r continues the table of row r−1 when neither is a block row and PlaceRow does not start
    // a new table there.
    const auto joins = [&](int r) {
        return kind(r) != TRowKind::rkBlock && kind(r - 1) != TRowKind::rkBlock &&
               !PlaceRow(kind(r - 1), kind(r)).NewTable;
    };
    const int last = static_cast<int>(rows.size());
    FFirstRow = gridRow;
    while (FFirstRow > 1 && joins(FFirstRow)) {
        --FFirstRow;
    }
    FLastRow = gridRow;
    while (FLastRow < last && joins(FLastRow + 1)) {
        ++FLastRow;
    }
    // FFormCount counts every start, finished or not.
    FLayout.emplace(preferences);
    FNextRow = FFirstRow;
    FForming = true;
    ++FFormCount;
}

void TCellAnnouncer::DropFormed() {
    struct TFormedWhole {
        std::optional<TMarkupTable> Table;
        std::optional<TFormedTable> Formed;
    };
    // A table of at least 20,000 formed cells is freed on another thread; a smaller one is freed
    // here by the resets.
    constexpr std::size_t kCellsWorthAThread = 20'000;
    auto old = std::make_unique<TFormedWhole>();
    if (FFormed && FFormed->Cells().size() >= kCellsWorthAThread) {
        // Moved into a heap holder so that the lambda can own it and free it off this thread.
        old->Formed.emplace(std::move(*FFormed));
        old->Table.emplace(std::move(*FTable));
    }
    FFormed.reset();
    FTable.reset();
    if (old->Formed) {
        // Waits for the one let go of before, if it is still going.
        FDropping =
            std::async(std::launch::async, [old = std::move(old)]() mutable { old.reset(); });
    }
}

bool TCellAnnouncer::GoOnForming(TClock::time_point deadline) {
    // The clock is read every so many rows, and forming goes on at least that far, so that
    // each call gets on however little time it is given.
    constexpr int kRowsBetweenClocks = 64;
    const TGridData& grid = FDocument.Grid();
    while (FNextRow <= FLastRow) {
        // Slices stop after the table's last row: FNextRow 10 and FLastRow 100 lay out rows 10 …
        // 73, then check the clock.
        const int stop = std::min(FLastRow + 1, FNextRow + kRowsBetweenClocks);
        for (; FNextRow < stop; ++FNextRow) {
            FLayout->AddGridRow(grid, FDocument.Model(), FNextRow);
        }
        // The clock is read only after a whole slice, so even a passed deadline lets each call lay
        // out 64 rows.
        if (TClock::now() >= deadline) {
            return false;
        }
    }
    // FLayout is set only on the call that finished laying out; later calls that resume FormRows
    // skip this.
    if (FLayout) {
        std::vector<TMarkupTable> tables = FLayout->TakeTables();
        FLayout.reset();
        // No table came out: FCellIndex is empty and Announce gives an empty announcement.
        if (tables.empty()) {
            FForming = false;
            FCellIndex.clear();
            return true;
        }
        // Only the first table the layout gave is kept.
        FTable.emplace(std::move(tables.front()));
        FFormed.emplace(*FTable, TFormedTable::kInSteps);
    }
    try {
        while (!FFormed->FormRows(kRowsBetweenClocks)) {
            if (TClock::now() >= deadline) {
                return false;
            }
        }
    } catch (...) {
        // Asked again, the same table fails again with its message.
        FStale = true;
        FForming = false;
        FFormed.reset();
        FTable.reset();
        throw;
    }
    const int width = grid.ColCount() - 1;
    // Each grid cell starts at −1; cells under a merge have no formed cell and stay so.
    FCellIndex.assign(static_cast<std::size_t>(FLastRow - FFirstRow + 1) * width, -1);
    const std::vector<TFormedCell>& cells = FFormed->Cells();
    for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
        // Keyed by the formed cell's grid row and its source cell's grid column.
        const std::size_t at = static_cast<std::size_t>(cells[i].GridRow - FFirstRow) * width +
                               (cells[i].Source->GridCol - 1);
        FCellIndex[at] = i;
    }
    FForming = false;
    return true;
}

std::optional<TAnnouncement> TCellAnnouncer::Announce(int gridCol, int gridRow,
                                                      const TOutputPreferences& preferences) {
    const TGridData& grid = FDocument.Grid();
    // Column 0, row 0 and positions past the grid are no data cells.
    if (gridCol < 1 || gridCol >= grid.ColCount() || gridRow < 1 || gridRow >= grid.RowCount()) {
        return std::nullopt;
    }
    const TTableModel& model = FDocument.Model();
    const TTableRow& row = model.Row(gridRow - 1);
    // A caption, summary or block row speaks its whole text from column 1 on, with InTable false.
    if (!IsGroupKind(row.Kind)) {
        TAnnouncement announcement;
        announcement.Role = row.Kind;
        const std::vector<std::string>& texts = grid.RowTexts(gridRow);
        announcement.Text =
            SpokenText(JoinRowTexts(std::span<const std::string>(texts).subspan(1)));
        return announcement;
    }
    // A cell under a merge is looked up through the cell that covers it.
    const auto [col, ownerRow] = CoverOwner(model, gridCol, gridRow);
    // With no deadline, forming finishes before the lookup.
    Prepare(gridRow, preferences, TClock::time_point::max());
    const int width = grid.ColCount() - 1;
    // With no formed table, or an owner above the table's first row, the answer is an empty
    // announcement, not an empty optional.
    if (!FFormed || ownerRow < FFirstRow) {
        return TAnnouncement{};
    }
    const int index =
        FCellIndex[static_cast<std::size_t>(ownerRow - FFirstRow) * width + (col - 1)];
    if (index < 0) {
        return TAnnouncement{};
    }
    return AnnounceCell(*FTable, *FFormed, index);
}
