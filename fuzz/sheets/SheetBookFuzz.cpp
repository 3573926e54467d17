// Arbitrary bytes as a spreadsheet book: reading every sheet must not crash, and either ends
// with a book's own refusal (a damaged or hostile file, a table past the ceiling) or gives a
// table whose rows all have its width.
#include <cstdint>
#include <string>

#include "Errors.h"
#include "FuzzCheck.h"
#include "SheetBook.h"
#include "SheetErrors.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        TSheetBook book(std::string(reinterpret_cast<const char*>(data), size), "fuzz.xlsx");
        const int sheets = static_cast<int>(book.SheetNames().size());
        Check(sheets > 0 && book.ActiveSheet() >= 0 && book.ActiveSheet() < sheets);
        for (int sheet = 0; sheet < sheets; ++sheet) {
            const TSheetReadResult read = book.Read(sheet);
            Check(!read.Content.Rows.empty());
            for (const TTableRowContent& row : read.Content.Rows) {
                Check(row.Texts.size() == static_cast<std::size_t>(read.Content.ColCount));
                Check(row.Cells.size() == row.Texts.size());
            }
        }
    } catch (const ESheetError&) {
    } catch (const ETableTooLarge&) {
    }
    return 0;
}
