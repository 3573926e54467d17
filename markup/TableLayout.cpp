#include "TableLayout.h"

#include <algorithm>

#include "GridData.h"
#include "MarkupProfile.h"

TRowPlacement PlaceRow(TRowKind previous, TRowKind kind, bool newGroup) {
    using enum TRowKind;
    TRowPlacement placement;
    switch (kind) {
        case rkSummary:
            placement.NewTable = previous != rkSummary && previous != rkCaption;
            break;
        case rkCaption:
            placement.NewTable = previous != rkSummary;
            break;
        case rkThead:
        case rkTfoot:
        case rkTbody: {
            const bool footAfterBody = kind == rkTfoot && previous == rkTbody;
            placement.NewTable = kind < previous && !footAfterBody;
            placement.NewGroup = kind != previous || (newGroup && kind == rkTbody);
            placement.BeforeFirstTbody = footAfterBody;
            break;
        }
        case rkBlock:
            break;
    }
    return placement;
}

std::string_view GroupName(TRowKind kind) {
    switch (kind) {
        case TRowKind::rkThead:
            return "thead";
        case TRowKind::rkTfoot:
            return "tfoot";
        default:
            return "tbody";
    }
}

TMarkupTable& TTableLayout::CurrentTable(int gridRow) {
    if (!FHasCurrent) {
        TMarkupTable table;
        table.Number = static_cast<int>(FTables.size()) + 1;
        table.FirstRow = gridRow;
        table.Basic = FPreferences.BasicTable;
        FTables.push_back(std::move(table));
        FHasCurrent = true;
    }
    return FTables.back();
}

void TTableLayout::AddRow(int gridRow, const TTableRowContent& row) {
    const TRowPlacement placement = PlaceRow(FPrevious, row.Kind, row.NewGroup);
    if (placement.NewTable) {
        FHasCurrent = false;
        FCurrentGroup = -1;
    }
    switch (row.Kind) {
        case TRowKind::rkSummary: {
            TMarkupTable& table = CurrentTable(gridRow);
            const std::string text = JoinRowTexts(row.Texts);
            table.Summary = std::string(
                TrimControls(FPrevious == TRowKind::rkSummary ? table.Summary + text : text));
            table.HasSummary = true;
            if (FPrevious != TRowKind::rkSummary) {
                table.SummaryFirstRow = gridRow;
            }
            table.SummaryRow = gridRow;
            break;
        }
        case TRowKind::rkCaption:
        case TRowKind::rkBlock: {
            if (row.Kind == TRowKind::rkCaption) {
                TMarkupTable& table = CurrentTable(gridRow);
                table.Captions.emplace_back(gridRow,
                                            std::string(TrimControls(JoinRowTexts(row.Texts))));
            }
            // The element keeps the value of the last cell that sets the attribute.
            std::optional<TElementId> last;
            TRowElement element{
                gridRow, row.Kind == TRowKind::rkCaption ? "caption" : row.ElementName, {}};
            for (std::size_t c = 0; c < row.Cells.size(); ++c) {
                if (!row.Cells[c].Attributes.empty()) {
                    element.Cells.emplace_back(static_cast<int>(c) + 1, row.Cells[c].Attributes);
                }
                if (const auto id = WrittenAttribute(row.Cells[c].Attributes, "id")) {
                    last = TElementId{gridRow, static_cast<int>(c) + 1, std::string(*id)};
                }
            }
            if (last) {
                FElementIds.push_back(std::move(*last));
            }
            if (!element.Cells.empty()) {
                FRowElements.push_back(std::move(element));
            }
            break;
        }
        case TRowKind::rkThead:
        case TRowKind::rkTfoot:
        case TRowKind::rkTbody: {
            TMarkupTable& table = CurrentTable(gridRow);
            if (placement.NewGroup) {
                if (FPreferences.BasicTable) {
                    if (table.Groups.empty()) {
                        table.Groups.push_back({row.Kind, {}});
                    }
                    FCurrentGroup = 0;
                } else {
                    // XHTML puts a foot that follows body rows before the first body, HTML
                    // every body before the foot.
                    const bool footLast = FootGoesLast(FPreferences);
                    const bool before =
                        footLast ? row.Kind != TRowKind::rkTfoot : placement.BeforeFirstTbody;
                    const TRowKind mark = footLast ? TRowKind::rkTfoot : TRowKind::rkTbody;
                    auto at = table.Groups.end();
                    if (before) {
                        at = std::find_if(table.Groups.begin(), table.Groups.end(),
                                          [mark](const TMarkupGroup& g) { return g.Kind == mark; });
                    }
                    FCurrentGroup = static_cast<int>(at - table.Groups.begin());
                    table.Groups.insert(at, TMarkupGroup{row.Kind, {}});
                }
            }
            TMarkupRow markupRow{gridRow, {}};
            for (std::size_t c = 0; c < row.Cells.size(); ++c) {
                const TTableCell& cell = row.Cells[c];
                if (cell.Cover != TCellCover::ccNone) {
                    continue;
                }
                const std::string& text = c < row.Texts.size() ? row.Texts[c] : std::string();
                markupRow.Cells.push_back({static_cast<int>(c) + 1, cell.Th, cell.Attributes,
                                           text.empty() ? FPreferences.EmptyCells : text,
                                           cell.Em || !cell.Href.empty(), cell.Em});
            }
            table.Groups[FCurrentGroup].Rows.push_back(std::move(markupRow));
            break;
        }
    }
    FPrevious = row.Kind;
}

TTableRowContent GridRowContent(const TGridData& grid, const TTableModel& model, int gridRow) {
    TTableRowContent content;
    const int columns = grid.ColCount() - 1;
    const auto& rows = model.RowList();
    const TTableRow* row =
        gridRow - 1 < static_cast<int>(rows.size()) ? rows[gridRow - 1] : nullptr;
    if (row) {
        content.Kind = row->Kind;
        content.ElementName = row->ElementName;
        content.NewGroup = row->NewGroup;
    }
    content.Texts.reserve(columns);
    content.Cells.reserve(columns);
    for (int c = 1; c <= columns; ++c) {
        content.Texts.push_back(grid.Cells(c, gridRow));
        content.Cells.push_back(
            row && c - 1 < static_cast<int>(row->Cells.size()) ? *row->Cells[c - 1] : TTableCell());
    }
    return content;
}

TTableLayout LayoutTables(const TGridData& grid, const TTableModel& model,
                          const TOutputPreferences& preferences) {
    TTableLayout layout(preferences);
    for (int r = 1; r < grid.RowCount(); ++r) {
        layout.AddRow(r, GridRowContent(grid, model, r));
    }
    return layout;
}

std::optional<std::string_view> WrittenAttribute(const TAttributeLines& lines,
                                                 std::string_view name) {
    for (const std::string& line : lines) {
        if (line.find('=') != std::string::npos && AttributeLineName(line) == name) {
            return AttributeValue(lines, name);
        }
    }
    return std::nullopt;
}
