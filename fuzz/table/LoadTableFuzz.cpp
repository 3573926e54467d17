// Arbitrary bytes, cut into lines at LF, loaded in every delimiter kind: the load must not
// crash, and afterwards every data row has a record with at least ColCount−1 cells.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Errors.h"
#include "TableDocument.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> lines(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == '\n') {
            lines.emplace_back();
        } else {
            lines.back().push_back(static_cast<char>(data[i]));
        }
    }
    static TTableDocument doc;  // one document across inputs, as over a long session
    for (TDelimiterKind kind :
         {TDelimiterKind::dkComma, TDelimiterKind::dkTab, TDelimiterKind::dkSpace}) {
        try {
            doc.LoadTableText(lines, kind);
        } catch (const ETableTooLarge&) {
        }
        const TGridData& grid = doc.Grid();
        const auto& rows = doc.Model().RowList();
        if (static_cast<int>(rows.size()) < grid.RowCount() - 1) {
            std::abort();
        }
        for (int r = 0; r < grid.RowCount() - 1; ++r) {
            if (static_cast<int>(rows[r]->Cells.size()) < grid.ColCount() - 1) {
                std::abort();
            }
        }
    }
    return 0;
}
