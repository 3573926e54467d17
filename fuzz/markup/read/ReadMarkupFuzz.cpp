// Arbitrary bytes read as markup: either a clean refusal (too large) or content whose rows all
// have ColCount texts and cells, whose covered cells hold their arrows and lie right of or
// below a cell of the same row or column, and which a document can be filled with.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "Errors.h"
#include "FuzzCheck.h"
#include "MarkupLimits.h"
#include "MarkupParser.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    TMarkupReadResult read;
    try {
        read = ReadMarkup(bytes, " ");
    } catch (const ETableTooLarge&) {
        return 0;
    } catch (const EMarkupLimit&) {
        return 0;
    }
    const TTableContent& content = read.Content;
    Check(content.ColCount >= 1);
    Check(TTableModel::Fits(static_cast<long long>(content.Rows.size()), content.ColCount));
    for (std::size_t r = 0; r < content.Rows.size(); ++r) {
        const TTableRowContent& row = content.Rows[r];
        Check(static_cast<int>(row.Texts.size()) == content.ColCount);
        Check(static_cast<int>(row.Cells.size()) == content.ColCount);
        for (std::size_t c = 0; c < row.Cells.size(); ++c) {
            switch (row.Cells[c].Cover) {
                case TCellCover::ccNone:
                    break;
                case TCellCover::ccLeft:
                    Check(c > 0 && row.Texts[c] == "→");
                    break;
                case TCellCover::ccAbove:
                    Check(r > 0 && row.Texts[c] == "↓" &&
                          content.Rows[r - 1].Cells[c].Cover != TCellCover::ccLeft);
                    break;
            }
        }
    }
    (void)LeftOutMessage(read.LeftOut);
    return 0;
}
