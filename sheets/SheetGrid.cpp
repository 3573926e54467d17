/*
 * Gathers a sheet's cells, links, merges, hidden ranges, frozen panes and table parts as the
 * readers report them, then turns them into table content in BuildContent. The shown area is the
 * union of everything recorded (UsedRange). TAxis maps each position in it to a table index with
 * the hidden positions taken out, working from merged hidden ranges rather than a table per
 * position. BuildContent must come last because it moves the cell texts out. It then marks header
 * rows and columns, applies merges as colspan and rowspan with covered cells, and attaches links.
 */
#include "SheetGrid.h"

#include <algorithm>

#include "CellMerging.h"
#include "SpanValues.h"
#include "TableModel.h"

namespace {

// Covered cells of a merge show an arrow pointing towards the anchor cell.
const char* const kLeftArrow = "→";
const char* const kDownArrow = "↓";

// Sorted, merged ranges of hidden positions.
std::vector<std::pair<long long, long long>> Merged(
    std::vector<std::pair<long long, long long>> ranges) {
    // After sorting by start, each range joins the last one when it overlaps or touches it: (1,3),
    // (4,6), (9,9) give (1,6), (9,9).
    std::sort(ranges.begin(), ranges.end());
    std::vector<std::pair<long long, long long>> merged;
    for (const auto& range : ranges) {
        if (!merged.empty() && range.first <= merged.back().second + 1) {
            merged.back().second = std::max(merged.back().second, range.second);
        } else {
            merged.push_back(range);
        }
    }
    return merged;
}

// One axis of the used range with its hidden positions left out: sheet positions to table
// indexes and back, without a table as long as the axis.
class TAxis {
public:
    // The hidden ranges must come sorted and disjoint, as Merged gives them, and are clipped to
    // [first, last]. With first 0, last 9 and hidden (2,3), (6,6): FBefore is 0, 2, the hidden
    // count is 3 and Count is 7.
    TAxis(long long first, long long last,
          const std::vector<std::pair<long long, long long>>& hidden)
        : FFirst(first), FLast(last) {
        long long before = 0;
        for (const auto& [from, to] : hidden) {
            const long long a = std::max(from, first);
            const long long b = std::min(to, last);
            if (a > b) {
                continue;
            }
            FHidden.push_back({a, b});
            FBefore.push_back(before);
            before += b - a + 1;
        }
        FHiddenCount = before;
    }

    long long Count() const { return FLast - FFirst + 1 - FHiddenCount; }
    long long HiddenCount() const { return FHiddenCount; }

    // The table index of a sheet position; -1 outside the range or hidden.
    long long Index(long long position) const {
        if (position < FFirst || position > FLast) {
            return -1;
        }
        // upper_bound finds the first range starting after position, so the range just before it
        // is the only one that can hold position. With the ranges above, 5 gives 5-0-2 = 3, 7
        // gives 7-(2+1) = 4, and 3 gives -1.
        const auto after =
            std::upper_bound(FHidden.begin(), FHidden.end(), position,
                             [](long long p, const std::pair<long long, long long>& range) {
                                 return p < range.first;
                             });
        long long hiddenBefore = 0;
        if (after != FHidden.begin()) {
            const auto range = std::prev(after);
            const std::size_t k = static_cast<std::size_t>(range - FHidden.begin());
            if (position <= range->second) {
                return -1;
            }
            hiddenBefore = FBefore[k] + (range->second - range->first + 1);
        }
        return position - FFirst - hiddenBefore;
    }

    // The first and last shown indexes within [from, to]; nothing when all are hidden.
    std::optional<std::pair<long long, long long>> Shown(long long from, long long to) const {
        // Each scan jumps over a whole hidden range instead of stepping through it. With the
        // ranges above, from 2 to 6 gives first Index(4) = 2 and last Index(5) = 3.
        from = std::max(from, FFirst);
        to = std::min(to, FLast);
        long long first = -1;
        for (long long p = from; p <= to; ++p) {
            if ((first = Index(p)) >= 0) {
                break;
            }
            // Skip a whole hidden range at once.
            const auto range = std::find_if(FHidden.begin(), FHidden.end(), [&](const auto& h) {
                return h.first <= p && p <= h.second;
            });
            if (range != FHidden.end()) {
                p = range->second;
            }
        }
        if (first < 0) {
            return std::nullopt;
        }
        long long last = -1;
        for (long long p = to; p >= from; --p) {
            if ((last = Index(p)) >= 0) {
                break;
            }
            const auto range = std::find_if(FHidden.begin(), FHidden.end(), [&](const auto& h) {
                return h.first <= p && p <= h.second;
            });
            if (range != FHidden.end()) {
                p = range->first;
            }
        }
        return std::pair(first, last);
    }

private:
    long long FFirst;
    long long FLast;
    std::vector<std::pair<long long, long long>> FHidden;
    std::vector<long long> FBefore;  // hidden positions before each range
    long long FHiddenCount = 0;
};

std::string CellName(long long row, long long col) {
    std::string letters;
    // Bijective base 26 on 0-based positions: column 0 is A, 25 is Z, 26 is AA, and row 0 with
    // column 27 gives AB1.
    for (long long c = col + 1; c > 0; c = (c - 1) / 26) {
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    }
    return letters + std::to_string(row + 1);
}

// A text for the note: one line, not too long.
std::string Excerpt(const std::string& text) {
    std::string line;
    // At most 60 bytes are taken, with line breaks and tabs turned into spaces.
    for (std::size_t i = 0; i < text.size() && line.size() < 60; ++i) {
        line += text[i] == '\n' || text[i] == '\r' || text[i] == '\t' ? ' ' : text[i];
    }
    // Never cut inside a UTF-8 sequence.
    while (!line.empty() && (static_cast<unsigned char>(line.back()) & 0xC0) == 0x80) {
        line.pop_back();
    }
    // When the line ends in a multibyte character, its continuation bytes and then its lead byte
    // are removed, so the line ends before that character, whether it was whole or cut.
    if (!line.empty() && static_cast<unsigned char>(line.back()) >= 0xC0) {
        line.pop_back();
    }
    // The ellipsis is added whenever the line is shorter than the text, including when only bytes
    // were dropped.
    return line.size() < text.size() ? line + "…" : line;
}

}  // namespace

// A new row entry starts whenever the row differs from the last one. UsedRange takes the first and
// last cell of a row as its edges, so cells are expected row by row and in column order. Empty
// texts are not kept, so they never widen the used range.
void TSheetGrid::AddCell(long long row, long long col, std::string text) {
    if (text.empty()) {
        return;
    }
    if (FRows.empty() || FRows.back().Row != row) {
        // Rows of a sheet are mostly as wide as the one before.
        const std::size_t width = FRows.empty() ? 0 : FRows.back().Cells.size();
        FRows.push_back({row, {}});
        FRows.back().Cells.reserve(width);
    }
    FRows.back().Cells.push_back({col, std::move(text)});
}

void TSheetGrid::AddLink(long long row, long long col, std::string href) {
    FLinks.push_back({row, col, std::move(href)});
}

void TSheetGrid::HideRows(long long first, long long last) {
    FHiddenRows.emplace_back(first, last);
}

void TSheetGrid::HideCols(long long first, long long last) {
    FHiddenCols.emplace_back(first, last);
}

void TSheetGrid::SetFrozen(long long top, long long rows, long long left, long long cols) {
    FFrozenTop = top;
    FFrozenRows = rows;
    FFrozenLeft = left;
    FFrozenCols = cols;
}

void TSheetGrid::AddTablePart(const TSheetRange& range, int headerRows, int totalsRows) {
    FTables.push_back({range, headerRows, totalsRows});
}

void TSheetGrid::LeaveOut(std::string what) {
    // A note already present is not added again, so a link noted for 100 cells is listed once.
    if (std::find(FLeftOut.begin(), FLeftOut.end(), what) == FLeftOut.end()) {
        FLeftOut.push_back(std::move(what));
    }
}

// The union of cells, links, merges and table parts; hidden ranges do not widen it. nullopt when
// nothing was recorded.
std::optional<TSheetRange> TSheetGrid::UsedRange() const {
    std::optional<TSheetRange> used;
    const auto take = [&](const TSheetRange& range) {
        if (!used) {
            used = range;
            return;
        }
        used->Top = std::min(used->Top, range.Top);
        used->Left = std::min(used->Left, range.Left);
        used->Bottom = std::max(used->Bottom, range.Bottom);
        used->Right = std::max(used->Right, range.Right);
    };
    for (const TRow& row : FRows) {
        if (!row.Cells.empty()) {
            take({row.Row, row.Cells.front().Col, row.Row, row.Cells.back().Col});
        }
    }
    for (const TLink& link : FLinks) {
        take({link.Row, link.Col, link.Row, link.Col});
    }
    for (const TSheetRange& merge : FMerges) {
        take(merge);
    }
    for (const TTablePart& table : FTables) {
        take(table.Range);
    }
    return used;
}

std::pair<long long, long long> TSheetGrid::ShownSize() const {
    const std::optional<TSheetRange> used = UsedRange();
    if (!used) {
        return {0, 0};
    }
    const auto hiddenRows = Merged(FHiddenRows);
    const auto hiddenCols = Merged(FHiddenCols);
    return {TAxis(used->Top, used->Bottom, hiddenRows).Count(),
            TAxis(used->Left, used->Right, hiddenCols).Count()};
}

TTableContent TSheetGrid::BuildContent(std::vector<std::string>& leftOut) {
    TTableContent content;
    const std::optional<TSheetRange> used = UsedRange();
    if (!used) {
        // An empty sheet is the window's empty table.
        TTableRowContent& row = content.Rows.emplace_back();
        row.Texts.emplace_back();
        row.Cells.emplace_back();
        leftOut = FLeftOut;
        return content;
    }
    // Hidden ranges in any order or overlap are merged first, as TAxis requires.
    const TAxis rows(used->Top, used->Bottom, Merged(FHiddenRows));
    const TAxis cols(used->Left, used->Right, Merged(FHiddenCols));
    // The capacity is checked on the shown size, before any row is allocated.
    TTableModel::CheckCapacity(rows.Count(), cols.Count());
    if (rows.HiddenCount() > 0) {
        LeaveOut("非表示の行 " + std::to_string(rows.HiddenCount()) + " 行");
    }
    if (cols.HiddenCount() > 0) {
        LeaveOut("非表示の列 " + std::to_string(cols.HiddenCount()) + " 列");
    }
    // At least one row and one column, so a used range that is entirely hidden still yields a
    // one-cell table.
    const auto width = static_cast<std::size_t>(std::max(cols.Count(), 1LL));
    content.ColCount = static_cast<int>(width);
    content.Rows.resize(static_cast<std::size_t>(std::max(rows.Count(), 1LL)));
    // A row gets its full width when its first cell lands in it; the loop after the cells gives
    // the width to the remaining empty rows.
    const auto allocate = [&](TTableRowContent& row) {
        if (row.Texts.empty()) {
            row.Texts.resize(width);
            row.Cells.resize(width);
        }
    };
    // Each sheet row is let go of as soon as its texts are in the table: the cells are never
    // held twice.
    for (TRow& row : FRows) {
        // A row entry whose position is hidden still has its cells freed below.
        const long long r = rows.Index(row.Row);
        if (r >= 0) {
            TTableRowContent& target = content.Rows[static_cast<std::size_t>(r)];
            allocate(target);
            for (TCell& cell : row.Cells) {
                const long long c = cols.Index(cell.Col);
                if (c >= 0) {
                    target.Texts[static_cast<std::size_t>(c)] = std::move(cell.Text);
                }
            }
        }
        std::vector<TCell>().swap(row.Cells);
    }
    FRows.clear();
    FRows.shrink_to_fit();
    for (TTableRowContent& row : content.Rows) {
        allocate(row);
    }

    // Header rows and columns as the author gave them.
    // Rows from..from+count of the kind; head rows get th with scope="col" in the columns
    // left..right (all of them when left is -1).
    const auto headRows = [&](long long from, long long count, TRowKind kind, long long left,
                              long long right) {
        for (long long p = from; p < from + count; ++p) {
            const long long r = rows.Index(p);
            if (r < 0) {
                continue;
            }
            TTableRowContent& row = content.Rows[static_cast<std::size_t>(r)];
            row.Kind = kind;
            if (kind != TRowKind::rkThead) {
                continue;
            }
            const auto head = [&](std::size_t c) {
                TTableCell& cell = row.Cells[c];
                cell.Th = true;
                cell.SetAttributes({"scope=col"});
            };
            if (left < 0) {
                for (std::size_t c = 0; c < width; ++c) {
                    head(c);
                }
                continue;
            }
            for (long long sheetCol = left; sheetCol <= right; ++sheetCol) {
                if (const long long c = cols.Index(sheetCol); c >= 0) {
                    head(static_cast<std::size_t>(c));
                }
            }
        }
    };
    // Table parts are marked first and the frozen rows after them, so a row that is both a totals
    // row and frozen ends up as a head row.
    for (const TTablePart& table : FTables) {
        headRows(table.Range.Top, table.HeaderRows, TRowKind::rkThead, table.Range.Left,
                 table.Range.Right);
        // The totals rows are the last TotalsRows rows of the range: Bottom 10 with one totals row
        // marks row 10 only.
        headRows(table.Range.Bottom - table.TotalsRows + 1, table.TotalsRows, TRowKind::rkTfoot,
                 table.Range.Left, table.Range.Right);
    }
    headRows(FFrozenTop, FFrozenRows, TRowKind::rkThead, -1, -1);
    // Frozen columns give th with scope=row in every row except head rows, whose cells are already
    // column headers.
    if (FFrozenCols > 0) {
        for (TTableRowContent& row : content.Rows) {
            if (row.Kind == TRowKind::rkThead) {
                continue;
            }
            for (long long p = FFrozenLeft; p < FFrozenLeft + FFrozenCols; ++p) {
                const long long c = cols.Index(p);
                if (c >= 0) {
                    TTableCell& cell = row.Cells[static_cast<std::size_t>(c)];
                    cell.Th = true;
                    cell.SetAttributes({"scope=row"});
                }
            }
        }
    }

    // Merged areas as spans, within one row group: a span never reaches from a head into a body.
    for (const TSheetRange& merge : FMerges) {
        // A merge entirely hidden on either axis is skipped. Otherwise it is cut down to its first
        // and last shown row and column.
        const auto shownRows = rows.Shown(merge.Top, merge.Bottom);
        const auto shownCols = cols.Shown(merge.Left, merge.Right);
        if (!shownRows || !shownCols) {
            continue;
        }
        const auto top = static_cast<std::size_t>(shownRows->first);
        auto bottom = static_cast<std::size_t>(shownRows->second);
        const auto left = static_cast<std::size_t>(shownCols->first);
        auto right = static_cast<std::size_t>(shownCols->second);
        const std::string where =
            CellName(merge.Top, merge.Left) + ":" + CellName(merge.Bottom, merge.Right);
        // The span is cut at the first row whose kind differs from the top row's kind, so a merge
        // that starts in a head row stops where the body begins.
        for (std::size_t r = top + 1; r <= bottom; ++r) {
            if (content.Rows[r].Kind != content.Rows[top].Kind) {
                bottom = r - 1;
                LeaveOut("結合 " + where +
                         " のうち見出しの行と本体の行にまたがる部分（結合を縮めました）");
                break;
            }
        }
        // Spans past the HTML limits are clipped to kMaxColSpanValue columns and kMaxRowSpanValue
        // rows, counted from the anchor.
        if (right - left + 1 > static_cast<std::size_t>(kMaxColSpanValue) ||
            bottom - top + 1 > static_cast<std::size_t>(kMaxRowSpanValue)) {
            right = std::min(right, left + kMaxColSpanValue - 1);
            bottom = std::min(bottom, top + kMaxRowSpanValue - 1);
            LeaveOut("結合 " + where + " のうち HTML で結合できる大きさを超える部分");
        }
        // Every cell in the area must be uncovered, and every cell except the anchor must have no
        // span of its own; otherwise the whole merge is dropped with a note.
        bool free = true;
        for (std::size_t r = top; r <= bottom && free; ++r) {
            for (std::size_t c = left; c <= right && free; ++c) {
                const TTableCell& cell = content.Rows[r].Cells[c];
                free = cell.Cover == TCellCover::ccNone &&
                       (r == top && c == left
                            ? true
                            : SpanValue(cell, "colspan") == 1 && SpanValue(cell, "rowspan") == 1);
            }
        }
        if (!free) {
            LeaveOut("ほかの結合と重なる結合 " + where);
            continue;
        }
        // A merge cut down to a single cell needs no span.
        if (right == left && bottom == top) {
            continue;
        }
        TTableCell& anchor = content.Rows[top].Cells[left];
        // The spans are appended to the anchor's attributes, so a th scope set above is kept.
        std::vector<std::string> attributes = anchor.Attributes();
        if (right > left) {
            attributes.push_back("colspan=" + std::to_string(right - left + 1));
        }
        if (bottom > top) {
            attributes.push_back("rowspan=" + std::to_string(bottom - top + 1));
        }
        anchor.SetAttributes(std::move(attributes));
        for (std::size_t r = top; r <= bottom; ++r) {
            for (std::size_t c = left; c <= right; ++c) {
                if (r == top && c == left) {
                    continue;
                }
                std::string& text = content.Rows[r].Texts[c];
                // Text under a covered cell is noted with its sheet address before the cell is
                // replaced.
                if (!text.empty()) {
                    LeaveOut("結合で隠れたセル " +
                             CellName(merge.Top + static_cast<long long>(r - top),
                                      merge.Left + static_cast<long long>(c - left)) +
                             " のテキスト「" + Excerpt(text) + "」");
                }
                TTableCell& cell = content.Rows[r].Cells[c];
                cell = TTableCell();
                // Cells in the anchor's column are covered from above and show the down arrow; all
                // others are covered from the left and show the left arrow.
                cell.Cover = c == left ? TCellCover::ccAbove : TCellCover::ccLeft;
                text = c == left ? kDownArrow : kLeftArrow;
            }
        }
    }

    // Links are attached after the merges, so a covered cell takes none, and a link on a hidden
    // row or column is dropped.
    for (TLink& link : FLinks) {
        const long long r = rows.Index(link.Row);
        const long long c = cols.Index(link.Col);
        if (r >= 0 && c >= 0) {
            TTableCell& cell =
                content.Rows[static_cast<std::size_t>(r)].Cells[static_cast<std::size_t>(c)];
            if (cell.Cover == TCellCover::ccNone) {
                cell.SetHref(std::move(link.Href));
            }
        }
    }
    // leftOut gets a copy of every note, both those the readers added and those made during this
    // build.
    leftOut = FLeftOut;
    return content;
}
