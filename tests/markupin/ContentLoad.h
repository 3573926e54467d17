#pragma once

#include <string>
#include <vector>

#include "TableContent.h"
#include "TableDocument.h"

// Fills the document with the content as one load does: texts into the grid, a fresh record
// per row, then each row's kind and cells.
inline void LoadContentForTest(TTableDocument& doc, const TTableContent& content) {
    std::vector<std::vector<std::string>> texts;
    for (const TTableRowContent& row : content.Rows) {
        texts.push_back(row.Texts);
    }
    doc.Model().Restart();
    doc.Grid().LoadRows(std::move(texts), content.ColCount + 1);
    doc.Model().RebuildModel();
    for (std::size_t r = 0; r < content.Rows.size(); ++r) {
        const TTableRowContent& source = content.Rows[r];
        TTableRow& row = doc.Model().Row(static_cast<int>(r));
        row.Kind = source.Kind;
        row.ElementName = source.ElementName;
        for (std::size_t c = 0; c < source.Cells.size() && c < row.Cells.size(); ++c) {
            *row.Cells[c] = source.Cells[c];
        }
        doc.Model().ShowRowKind(static_cast<int>(r) + 1);
    }
}
