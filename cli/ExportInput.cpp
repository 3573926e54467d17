/*
 * Streams a table input into an export writer. Analyse gives the row count and the widest row, and
 * the first rows are copied aside as the head. Once the head is complete the table begins: the
 * head rows go out as header slots, and each later row reuses the same slots with its own texts.
 */
#include "ExportInput.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ExportSource.h"
#include "MarkupStream.h"

// The converter's checked texts have the room the export writers read into.
static_assert(kExportReadAhead <= kTextReadAhead);

bool ExportTableInput(TTableInput& input, int theadRows, TExportWriter& writer) {
    TInputShape shape = input.Analyse();
    const bool empty = shape.Rows == 0;
    const auto columns = static_cast<std::size_t>(std::max(shape.MaxFields, 1));

    TExportTableInfo info;
    info.Columns = static_cast<int>(columns);
    // Clamped to the row count and at least 1: theadRows 3 over 2 rows gives 2 head rows, and over
    // an empty input it gives 1.
    info.HeadRows = static_cast<int>(std::min<long long>(theadRows, std::max(shape.Rows, 1LL)));

    std::vector<std::vector<std::string>> head;
    std::vector<std::string> keys;
    std::vector<TExportSlot> slots(columns);
    bool begun = false;
    // Runs once, after the head rows, because the column keys come from their texts; the body
    // slots are then reset to carry those keys.
    const auto begin = [&] {
        keys = PlainColumnKeys(head, columns);
        info.Keys = std::any_of(keys.begin(), keys.end(),
                                [](const std::string& key) { return !key.empty(); });
        writer.BeginTable(info);
        begun = true;
        for (const auto& row : head) {
            for (std::size_t c = 0; c < columns; ++c) {
                slots[c] = TExportSlot();
                slots[c].Header = true;
                slots[c].Text = c < row.size() ? std::string_view(row[c]) : std::string_view();
            }
            writer.Row({TExportRowPart::epHead, slots});
        }
        for (std::size_t c = 0; c < columns; ++c) {
            slots[c] = TExportSlot();
            slots[c].Key = keys[c];
        }
    };
    const auto row = [&](std::span<const std::string_view> fields, bool checked) {
        if (static_cast<int>(head.size()) < info.HeadRows) {
            head.emplace_back(fields.begin(), fields.end());
            return;
        }
        if (!begun) {
            begin();
        }
        for (std::size_t c = 0; c < columns; ++c) {
            slots[c].Text = c < fields.size() ? fields[c] : std::string_view();
        }
        writer.Row({TExportRowPart::epBody, slots, checked});
    };
    // One row without fields, padded to one empty cell; it is the head row when HeadRows is 1.
    if (empty) {
        const std::string_view none[1] = {};
        row(none, false);
    } else {
        input.VisitRows(shape, row);
    }
    // An input whose every row is a head row never reaches begin inside row.
    if (!begun) {
        begin();
    }
    writer.EndTable();
    return writer.Finish();
}
