#include "RecoveryMarkup.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "AttributeList.h"
#include "MarkupOutput.h"
#include "MarkupStream.h"
#include "TableDocument.h"
#include "Stream.h"
#include "Utf.h"
#include "XmlName.h"

namespace {

bool IsName(std::string_view name) {
    return IsXmlName(Utf8ToUtf16(name));
}

// The cell as the recovery file writes it: every name the markup cannot hold carried in an
// attribute of its own; on a block row's first cell a name of the element that is no XML name;
// on the row's first uncovered cell the row's place and its new-group mark, since the markup
// puts a table's foot before its body, wherever its rows stand in the grid. Empty optional
// when the cell carries nothing and is written as it is.
std::optional<TTableCell> CarriedCell(const TTableCell& cell, bool elementHere,
                                      std::string_view elementName, bool placeHere,
                                      std::size_t rowIndex, bool newGroup) {
    const auto bad = [](const std::string& line) { return !IsName(AttributeLineName(line)); };
    if (!elementHere && !placeHere && std::none_of(cell.Attributes().begin(),
                                                   cell.Attributes().end(), bad)) {
        return std::nullopt;
    }
    TTableCell carried = cell;
    for (std::size_t k = 0; k < cell.Attributes().size(); ++k) {
        std::string& line = carried.EditAttributes()[k];
        if (bad(line)) {
            line = std::string(kRecoveryAttributeCarrier) + std::to_string(k) + "=" + line;
        }
    }
    if (elementHere) {
        auto& lines = carried.EditAttributes();
        lines.insert(lines.begin(), std::string(kRecoveryElementCarrier) + "=" + std::string(elementName));
    }
    if (placeHere) {
        auto& lines = carried.EditAttributes();
        lines.insert(lines.begin(), std::string(kRecoveryRowCarrier) + "=" + std::to_string(rowIndex));
        if (newGroup) {
            lines.insert(lines.begin() + 1, std::string(kRecoveryGroupCarrier) + "=1");
        }
    }
    return carried;
}

}  // namespace

std::string RecoveryMarkup(const TTableDocument& document, const TRecoveryOrigin& origin) {
    TRecoveryMarkupWriter writer(document, origin);
    writer.WriteRows(std::numeric_limits<std::size_t>::max());
    return writer.TakeBytes();
}

// Written straight from the document a row at a time, as the markup of the table: a copy of a
// table of millions of cells would hold the window up every time it is kept.
TRecoveryMarkupWriter::TRecoveryMarkupWriter(const TTableDocument& document,
                                             const TRecoveryOrigin& origin)
    : FDocument(document), FPreferences(RecoveryPreferences()) {
    FStream.Write(std::string(kRecoveryOriginStart) + "file=\"" + EncodedOriginValue(origin.FileName) +
                  "\" save=\"" + EncodedOriginValue(origin.SaveFileName) + "\" clipboard=\"" +
                  (origin.Clipboard ? "1" : "0") + "\"?>\n");
    const TTableModel& model = document.Model();
    const TGridData& grid = document.Grid();
    // Room for the whole copy from the start: a string of tens of megabytes doubled as it
    // grows would be copied whole within one slice of a window's time.
    std::size_t estimate = 4096;
    for (int r = 0; r < grid.RowCount() - 1; ++r) {
        if (model.Row(r).Kind == TRowKind::rkTfoot) {
            FLastTfoot = r;
        }
        estimate += 48;
        for (const std::string& text : grid.RowTexts(r + 1)) {
            estimate += text.size() + 10;
        }
    }
    FStream.Reserve(estimate + estimate / 4);
    const auto cols = static_cast<std::size_t>(grid.ColCount() - 1);
    FTexts.resize(cols);
    FCells.resize(cols);
    FCarried.reserve(cols);
    FWriter = std::make_unique<TMarkupStreamWriter>(FPreferences, FStream);
}

TRecoveryMarkupWriter::~TRecoveryMarkupWriter() = default;

bool TRecoveryMarkupWriter::WriteRows(std::size_t rows) {
    const TGridData& grid = FDocument.Grid();
    const TTableModel& model = FDocument.Model();
    const int last = grid.RowCount() - 1;
    for (; FRow < last; ++FRow) {
        if (rows-- == 0) {
            return false;
        }
        const int r = FRow;
        const TTableRow& row = model.Row(r);
        const bool badElement = row.Kind == TRowKind::rkBlock && !IsName(row.ElementName);
        FCarried.clear();
        bool placed = false;
        for (std::size_t c = 0; c < FCells.size(); ++c) {
            FTexts[c] = grid.Cells(static_cast<int>(c) + 1, r + 1);
            TTableCell* cell = row.Cells[c];
            const bool placeHere = !placed && cell->Cover == TCellCover::ccNone;
            placed = placed || placeHere;
            std::optional<TTableCell> copy =
                CarriedCell(*cell, badElement && c == 0, row.ElementName, placeHere,
                            static_cast<std::size_t>(r), row.NewGroup);
            FCells[c] = copy ? &FCarried.emplace_back(std::move(*copy)) : cell;
        }
        const TStreamRow streamRow{r + 1,
                                   row.Kind,
                                   badElement ? std::string_view("div") : row.ElementName,
                                   row.NewGroup,
                                   FTexts,
                                   FCells,
                                   FLastTfoot > r};
        CheckMarkupRow(streamRow);
        FWriter->Row(streamRow);
    }
    if (!FFinished) {
        FFinished = true;
        FWriter->Finish();
    }
    return true;
}

std::string TRecoveryMarkupWriter::TakeBytes() {
    return FStream.TakeData();
}

