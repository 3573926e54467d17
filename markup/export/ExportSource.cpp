/*
 * Writes each laid-out table to an export writer as rows of slots. ExportGridTables lays the grid
 * out with row groups kept and no filler, then tells the writer the number of tables. For each
 * table, ExportMarkupTable forms the cell grid, works out the caption, leading head rows, spans,
 * column keys and column alignments, and then calls BeginTable, Row for each formed row, and
 * EndTable. ExportBytes makes the whole output in memory before anything reaches the stream.
 */
#include "ExportSource.h"

#include <algorithm>
#include <cctype>

#include "HeaderCells.h"
#include "Stream.h"
#include "TableDocument.h"

namespace {

constexpr std::string_view kKeyJoin = " / ";

// Joins the header cells' texts with " / ", so the headers "Year" and "Q1" give "Year / Q1"; no
// headers give an empty key.
std::string JoinedKey(const TFormedTable& formed, const std::vector<int>& headers) {
    std::string key;
    for (const int header : headers) {
        const std::string& text = formed.Cells()[static_cast<std::size_t>(header)].Source->Text;
        if (!key.empty()) {
            key += kKeyJoin;
        }
        key += text;
    }
    return key;
}

// The align value is compared without regard to case; a missing or unknown value gives caNone.
TColumnAlign AlignOf(const TMarkupCell& cell) {
    const auto value = WrittenAttribute(cell.Attributes, "align");
    if (!value) {
        return TColumnAlign::caNone;
    }
    std::string lower(*value);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower == "left") {
        return TColumnAlign::caLeft;
    }
    if (lower == "center") {
        return TColumnAlign::caCenter;
    }
    if (lower == "right") {
        return TColumnAlign::caRight;
    }
    return TColumnAlign::caNone;
}

// A column's alignment when every one-column cell of the body and foot in it says the same one.
std::vector<TColumnAlign> ColumnAligns(const TFormedTable& formed, int headRows) {
    // Head rows and spanning cells are skipped. A disagreement sets the column to caNone and ends
    // its scan, so "right" and "Right" give caRight, while "right" and "left" give caNone. When no
    // column has an alignment, the result is empty.
    std::vector<TColumnAlign> aligns(static_cast<std::size_t>(formed.Width()));
    bool any = false;
    for (int x = 0; x < formed.Width(); ++x) {
        std::optional<TColumnAlign> common;
        for (const TFormedCell& cell : formed.Cells()) {
            if (cell.X != x || cell.Width != 1 || cell.Y < headRows) {
                continue;
            }
            const TColumnAlign align = AlignOf(*cell.Source);
            if (common && *common != align) {
                common = TColumnAlign::caNone;
                break;
            }
            common = align;
        }
        aligns[static_cast<std::size_t>(x)] = common.value_or(TColumnAlign::caNone);
        any = any || aligns[static_cast<std::size_t>(x)] != TColumnAlign::caNone;
    }
    return any ? aligns : std::vector<TColumnAlign>();
}

// A row outside every row group is treated as body.
TExportRowPart PartOf(const TFormedTable& formed, int y) {
    for (const TFormedRowGroup& group : formed.RowGroups()) {
        if (y >= group.Start && y < group.Start + group.Height) {
            switch (group.Kind) {
                case TRowKind::rkThead:
                    return TExportRowPart::epHead;
                case TRowKind::rkTfoot:
                    return TExportRowPart::epFoot;
                default:
                    return TExportRowPart::epBody;
            }
        }
    }
    return TExportRowPart::epBody;
}

// Caption texts are joined with single spaces and empty texts are skipped, so "A", "" and "B" give
// "A B".
std::string CaptionOf(const TMarkupTable& table) {
    std::string caption;
    for (const auto& [row, text] : table.Captions) {
        if (!caption.empty() && !text.empty()) {
            caption += ' ';
        }
        caption += text;
    }
    return caption;
}

}  // namespace

void ExportMarkupTable(const TMarkupTable& table, int number, TExportWriter& writer) {
    const TFormedTable formed(table);
    TExportTableInfo info;
    info.Number = number;
    // A table with no cells still gets one column.
    info.Columns = std::max(formed.Width(), 1);
    info.Caption = CaptionOf(table);
    // Only the head rows at the top count; a head group lower down does not add to HeadRows.
    while (info.HeadRows < formed.Height() &&
           PartOf(formed, info.HeadRows) == TExportRowPart::epHead) {
        ++info.HeadRows;
    }
    const std::size_t cellCount = formed.Cells().size();
    std::vector<std::string> keys(cellCount);
    for (std::size_t i = 0; i < cellCount; ++i) {
        const TFormedCell& cell = formed.Cells()[i];
        info.Spans = info.Spans || cell.Width > 1 || cell.Height > 1;
        keys[i] = JoinedKey(formed, ImplicitHeaderAxes(formed, static_cast<int>(i)).Column);
        info.Keys = info.Keys || !keys[i].empty();
    }
    info.Align = ColumnAligns(formed, info.HeadRows);

    writer.BeginTable(info);
    std::vector<TExportSlot> slots(static_cast<std::size_t>(info.Columns));
    for (int y = 0; y < formed.Height(); ++y) {
        for (int x = 0; x < info.Columns; ++x) {
            TExportSlot& slot = slots[static_cast<std::size_t>(x)];
            slot = TExportSlot();
            // Columns past the formed width read as having no cell.
            const int at = x < formed.Width() ? formed.CellAt(x, y) : TFormedTable::kNoCell;
            if (at < 0) {
                // No cell here (a short row), or cells that overlap: an empty slot.
                continue;
            }
            const TFormedCell& cell = formed.Cells()[static_cast<std::size_t>(at)];
            slot.Text = cell.Source->Text;
            slot.Header = cell.Header;
            slot.Width = cell.Width;
            slot.Height = cell.Height;
            // Every slot of a span except its top-left one is marked covered but still carries the
            // span's text and key.
            slot.FirstColumn = cell.X == x;
            slot.FirstRow = cell.Y == y;
            slot.Covered = !slot.FirstColumn || !slot.FirstRow;
            slot.Key = keys[static_cast<std::size_t>(at)];
        }
        writer.Row({PartOf(formed, y), slots});
    }
    writer.EndTable();
}

void ExportGridTables(const TGridData& grid, const TTableModel& model,
                      const TOutputPreferences& preferences, TExportWriter& writer) {
    TOutputPreferences own = preferences;
    // Empty cells export empty instead of as filler, and row groups stay on so PartOf can tell
    // head, body and foot apart.
    own.EmptyCells.clear();
    own.BasicTable = false;
    const TTableLayout layout = LayoutTables(grid, model, own);
    const auto& tables = layout.Tables();
    writer.SetTableCount(static_cast<int>(tables.size()));
    int number = 0;
    for (const TMarkupTable& table : tables) {
        ExportMarkupTable(table, ++number, writer);
    }
}

// Joins the non-blank texts of each column's head rows with " / ". Cells past columns are ignored,
// and a column with only blank heads keeps an empty key.
std::vector<std::string> PlainColumnKeys(const std::vector<std::vector<std::string>>& headRows,
                                         std::size_t columns) {
    std::vector<std::string> keys(columns);
    for (const auto& row : headRows) {
        for (std::size_t c = 0; c < row.size() && c < columns; ++c) {
            if (IsBlankText(row[c])) {
                continue;
            }
            if (!keys[c].empty()) {
                keys[c] += kKeyJoin;
            }
            keys[c] += row[c];
        }
    }
    return keys;
}

bool WriteExport(const TTableDocument& table, const TOutputPreferences& preferences,
                 TStream& stream, std::vector<std::string>& notes) {
    // Forming a table throws on a span too large: the whole output is made first, so a
    // failure writes nothing.
    TExportBytes bytes = ExportBytes(table, preferences);
    notes = std::move(bytes.Notes);
    return stream.Write(bytes.Bytes);
}

// Finish is called before the memory stream's data and the writer's notes are taken.
TExportBytes ExportBytes(const TTableDocument& table, const TOutputPreferences& preferences) {
    TMemoryStream memory;
    const std::unique_ptr<TExportWriter> writer =
        MakeExportWriter(preferences.Format, preferences.Export, memory);
    ExportGridTables(table.Grid(), table.Model(), preferences, *writer);
    writer->Finish();
    return {memory.TakeData(), writer->Notes()};
}
