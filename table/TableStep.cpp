#include "TableStep.h"

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

namespace {

const std::vector<std::string> kNoTexts;

bool SameRecord(const TTableCell& a, const TTableCell& b) {
    return a.Th == b.Th && a.Em == b.Em && a.Cover == b.Cover && a.Href == b.Href &&
           a.Attributes == b.Attributes;
}

std::size_t CostOf(const std::string& text) {
    return sizeof(std::string) + (text.size() > 15 ? text.capacity() : 0);
}

std::size_t CostOf(const TTableCell& cell) {
    std::size_t cost = sizeof(TTableCell) + CostOf(cell.Href) - sizeof(std::string);
    for (const std::string& attribute : cell.Attributes) {
        cost += CostOf(attribute);
    }
    return cost;
}

std::size_t CostOf(TTableCell* /*record*/) {
    return sizeof(TTableCell*);
}

// The entries before and after that differ, between what the two have in common in front and
// behind.
template <typename T>
void Splice(const std::vector<T>& before, const std::vector<T>& after, std::size_t& front,
            std::size_t& back, std::vector<T>& middleBefore, std::vector<T>& middleAfter) {
    const std::size_t shorter = std::min(before.size(), after.size());
    front = 0;
    while (front < shorter && before[front] == after[front]) {
        ++front;
    }
    back = 0;
    while (back < shorter - front &&
           before[before.size() - 1 - back] == after[after.size() - 1 - back]) {
        ++back;
    }
    middleBefore.assign(before.begin() + static_cast<std::ptrdiff_t>(front),
                        before.end() - static_cast<std::ptrdiff_t>(back));
    middleAfter.assign(after.begin() + static_cast<std::ptrdiff_t>(front),
                       after.end() - static_cast<std::ptrdiff_t>(back));
}

// One side of a row from the other: what stayed in front and behind, with the middle of the
// wanted side between.
template <typename T>
std::vector<T> Spliced(const std::vector<T>& current, std::size_t front, std::size_t back,
                       const std::vector<T>& middle) {
    std::vector<T> result;
    result.reserve(front + middle.size() + back);
    result.insert(result.end(), current.begin(),
                  current.begin() + static_cast<std::ptrdiff_t>(front));
    result.insert(result.end(), middle.begin(), middle.end());
    result.insert(result.end(), current.end() - static_cast<std::ptrdiff_t>(back), current.end());
    return result;
}

void ApplyView(TGridData& grid, const TViewPoint& view) {
    const TGridRect& selection = view.Selection;
    // The anchor is the selection's corner opposite the current cell.
    const int anchorCol = view.Col == selection.Left ? selection.Right : selection.Left;
    const int anchorRow = view.Row == selection.Top ? selection.Bottom : selection.Top;
    grid.SelectRange(anchorCol, anchorRow, view.Col, view.Row);
}

}  // namespace

bool TTableStep::Empty() const {
    return FTexts.empty() && FRecords.empty() && FRoles.empty() && !FLayout;
}

std::size_t TTableStep::Cost() const {
    std::size_t cost = sizeof(TTableStep);
    for (const TTextChange& text : FTexts) {
        cost += sizeof(TTextChange) + CostOf(text.Before) + CostOf(text.After);
    }
    for (const TRecordChange& record : FRecords) {
        cost += sizeof(TTableCell*) + CostOf(record.Before) + CostOf(record.After);
    }
    for (const TRoleChange& role : FRoles) {
        cost += sizeof(TRoleChange) + CostOf(role.NameBefore) + CostOf(role.NameAfter);
    }
    if (FLayout) {
        cost += (FLayout->RowsBefore.size() + FLayout->RowsAfter.size()) * sizeof(TTableRow*);
        const auto splice = [](const auto& part) {
            std::size_t sum = 0;
            for (const auto& entry : part.Before) {
                sum += CostOf(entry);
            }
            for (const auto& entry : part.After) {
                sum += CostOf(entry);
            }
            return sum;
        };
        for (const TRowSplice& row : FLayout->Splices) {
            cost += sizeof(TRowSplice) + splice(row.Cells) + splice(row.Texts);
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

void TTableStep::Apply(TTableParts table, bool redo) const {
    if (FLayout) {
        ApplyLayout(table, redo);
    }
    for (const TTextChange& text : FTexts) {
        table.Grid.SetCells(text.Col, text.Row, redo ? text.After : text.Before);
    }
    for (const TRecordChange& record : FRecords) {
        *record.Record = redo ? record.After : record.Before;
    }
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

void TTableStep::ApplyLayout(TTableParts table, bool redo) const {
    const TLayout& layout = *FLayout;
    const std::vector<TTableRow*>& from = redo ? layout.RowsBefore : layout.RowsAfter;
    const std::vector<TTableRow*>& to = redo ? layout.RowsAfter : layout.RowsBefore;

    std::unordered_map<const TTableRow*, const TRowSplice*> splices;
    for (const TRowSplice& splice : layout.Splices) {
        splices.emplace(splice.Row, &splice);
    }
    std::unordered_map<const TTableRow*, int> gridRowOf;
    for (std::size_t i = 0; i < from.size(); ++i) {
        gridRowOf.emplace(from[i], static_cast<int>(i) + 1);
    }

    std::vector<std::vector<std::string>> texts;
    texts.reserve(to.size());
    for (TTableRow* row : to) {
        const auto gridRow = gridRowOf.find(row);
        const std::vector<std::string>& current =
            gridRow == gridRowOf.end() ? kNoTexts : table.Grid.RowTexts(gridRow->second);
        const auto splice = splices.find(row);
        if (splice == splices.end()) {
            texts.push_back(current);
            continue;
        }
        const TSplice<std::string>& part = splice->second->Texts;
        texts.push_back(Spliced(current, part.Front, part.Back, redo ? part.After : part.Before));
        const TSplice<TTableCell*>& cells = splice->second->Cells;
        row->Cells =
            Spliced(row->Cells, cells.Front, cells.Back, redo ? cells.After : cells.Before);
    }
    // A row that leaves the table keeps its cells as they were when it left.
    for (const TRowSplice& splice : layout.Splices) {
        if (std::find(to.begin(), to.end(), splice.Row) == to.end()) {
            const TSplice<TTableCell*>& cells = splice.Cells;
            splice.Row->Cells = Spliced(splice.Row->Cells, cells.Front, cells.Back,
                                        redo ? cells.After : cells.Before);
        }
    }
    for (const auto& [record, value] : redo ? layout.CameRecords : layout.LeftRecords) {
        *record = value;
    }
    table.Model.RowList() = to;
    table.Grid.ReplaceDataRows(std::move(texts),
                               redo ? layout.ColCountAfter : layout.ColCountBefore);
}

TStepRecorder::TStepRecorder(TTableParts table, std::optional<TGridRect> scope)
    : FTable(table),
      FScope(scope),
      FBefore(TViewPoint::Of(table.Grid)),
      FColCount(table.Grid.ColCount()),
      FRowList(table.Model.RowList()) {
    if (FScope) {
        FScope->Left = std::max(FScope->Left, 0);
        FScope->Top = std::max(FScope->Top, 1);
        FScope->Right = std::min(FScope->Right, FColCount - 1);
        FScope->Bottom = std::min(FScope->Bottom, table.Grid.RowCount() - 1);
        for (int r = FScope->Top; r <= FScope->Bottom; ++r) {
            TTableRow* row = FRowList[r - 1];
            TRowShot shot{row, row->Kind, row->ElementName, row->NewGroup, {}, {}};
            for (int c = FScope->Left; c <= FScope->Right; ++c) {
                shot.Texts.push_back(table.Grid.Cells(c, r));
                if (c >= 1) {
                    shot.Cells.push_back(shot.Row->Cells[c - 1]);
                    FValues.push_back(*shot.Row->Cells[c - 1]);
                }
            }
            FRows.push_back(std::move(shot));
        }
        return;
    }
    FRows.reserve(FRowList.size());
    for (std::size_t r = 0; r < FRowList.size(); ++r) {
        FRows.push_back(Shoot(static_cast<int>(r), true));
        for (TTableCell* cell : FRows.back().Cells) {
            FValues.push_back(*cell);
        }
    }
}

TStepRecorder::TRowShot TStepRecorder::Shoot(int rowIndex, bool withTexts) const {
    TTableRow* row = FTable.Model.RowList()[rowIndex];
    TRowShot shot{row, row->Kind, row->ElementName, row->NewGroup, row->Cells, {}};
    if (withTexts) {
        shot.Texts = FTable.Grid.RowTexts(rowIndex + 1);
    }
    return shot;
}

void TStepRecorder::AddRoleChange(TTableStep& step, const TRowShot& shot) {
    const TTableRow& row = *shot.Row;
    if (row.Kind != shot.Kind || row.ElementName != shot.ElementName ||
        row.NewGroup != shot.NewGroup) {
        step.FRoles.push_back({shot.Row, shot.Kind, shot.ElementName, row.Kind, row.ElementName,
                               shot.NewGroup, row.NewGroup});
    }
}

TTableStep TStepRecorder::Finish(TTableCommand command) {
    TTableStep step;
    step.FCommand = command;
    step.FBefore = FBefore;
    step.FAfter = TViewPoint::Of(FTable.Grid);
    const bool sameLayout =
        FTable.Grid.ColCount() == FColCount && FTable.Model.RowList() == FRowList;
    if (!FScope) {
        FinishWhole(step);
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
    std::size_t value = 0;
    for (const TRowShot& shot : FRows) {
        const int r = static_cast<int>(&shot - FRows.data()) + scope.Top;
        AddRoleChange(step, shot);
        for (int c = scope.Left; c <= scope.Right; ++c) {
            const std::string& before = shot.Texts[c - scope.Left];
            const std::string& after = FTable.Grid.Cells(c, r);
            // The fixed column follows the row's role, which the step restores by itself.
            if (c >= 1 && before != after) {
                step.FTexts.push_back({c, r, before, after});
            }
            if (c >= 1) {
                TTableCell* record = shot.Row->Cells[c - 1];
                if (!SameRecord(FValues[value], *record)) {
                    step.FRecords.push_back({record, FValues[value], *record});
                }
                ++value;
            }
        }
    }
}

void TStepRecorder::FinishWhole(TTableStep& step) const {
    const std::vector<TTableRow*>& rowsAfter = FTable.Model.RowList();
    TTableStep::TLayout layout{FColCount, FTable.Grid.ColCount(), FRowList, rowsAfter, {}, {}, {}};

    std::unordered_map<const TTableRow*, std::size_t> afterIndex;
    for (std::size_t i = 0; i < rowsAfter.size(); ++i) {
        afterIndex.emplace(rowsAfter[i], i);
    }
    std::unordered_map<const TTableRow*, std::size_t> beforeIndex;
    std::size_t value = 0;
    std::vector<std::size_t> firstValue(FRows.size());
    for (std::size_t i = 0; i < FRows.size(); ++i) {
        beforeIndex.emplace(FRows[i].Row, i);
        firstValue[i] = value;
        value += FRows[i].Cells.size();
    }

    for (std::size_t i = 0; i < FRows.size(); ++i) {
        const TRowShot& shot = FRows[i];
        AddRoleChange(step, shot);
        const auto after = afterIndex.find(shot.Row);
        const std::vector<TTableCell*>& cellsAfter = shot.Row->Cells;
        const std::vector<std::string>& textsAfter =
            after == afterIndex.end() ? kNoTexts
                                      : FTable.Grid.RowTexts(static_cast<int>(after->second) + 1);
        TTableStep::TRowSplice splice{shot.Row, {}, {}};
        Splice(shot.Cells, cellsAfter, splice.Cells.Front, splice.Cells.Back, splice.Cells.Before,
               splice.Cells.After);
        // A row that left the table takes its texts along; one that stayed splices them.
        if (after == afterIndex.end()) {
            splice.Texts.Before = shot.Texts;
        } else {
            Splice(shot.Texts, textsAfter, splice.Texts.Front, splice.Texts.Back,
                   splice.Texts.Before, splice.Texts.After);
        }
        // Records that stayed in place may still have changed; those that moved are kept whole.
        const std::size_t base = firstValue[i];
        const auto compare = [&](std::size_t k) {
            TTableCell* record = shot.Cells[k];
            if (!SameRecord(FValues[base + k], *record)) {
                step.FRecords.push_back({record, FValues[base + k], *record});
            }
        };
        for (std::size_t k = 0; k < splice.Cells.Front; ++k) {
            compare(k);
        }
        for (std::size_t k = 0; k < splice.Cells.Back; ++k) {
            compare(shot.Cells.size() - 1 - k);
        }
        for (std::size_t k = splice.Cells.Front; k < shot.Cells.size() - splice.Cells.Back; ++k) {
            layout.LeftRecords.emplace_back(shot.Cells[k], FValues[base + k]);
        }
        for (std::size_t k = splice.Cells.Front; k < cellsAfter.size() - splice.Cells.Back; ++k) {
            layout.CameRecords.emplace_back(cellsAfter[k], *cellsAfter[k]);
        }
        const bool changed = !splice.Cells.Before.empty() || !splice.Cells.After.empty() ||
                             !splice.Texts.Before.empty() || !splice.Texts.After.empty();
        if (changed) {
            layout.Splices.push_back(std::move(splice));
        }
    }
    // Rows that came into the table bring all of theirs.
    for (std::size_t i = 0; i < rowsAfter.size(); ++i) {
        TTableRow* row = rowsAfter[i];
        if (beforeIndex.contains(row)) {
            continue;
        }
        TTableStep::TRowSplice splice{row, {}, {}};
        splice.Cells.After = row->Cells;
        splice.Texts.After = FTable.Grid.RowTexts(static_cast<int>(i) + 1);
        for (TTableCell* cell : row->Cells) {
            layout.CameRecords.emplace_back(cell, *cell);
        }
        layout.Splices.push_back(std::move(splice));
    }

    const bool layoutChanged = layout.ColCountBefore != layout.ColCountAfter ||
                               layout.RowsBefore != layout.RowsAfter || !layout.Splices.empty();
    if (layoutChanged) {
        step.FLayout = std::move(layout);
    }
}
