/*
 * Opens a spreadsheet book held in memory and passes each request to a reader for its format. The
 * constructor keeps the bytes in FBytes, builds the zip archive over them and then picks the
 * OpenDocument or xlsx reader from the archive's parts. Every later call asks that reader, and
 * grids come back as table contents through Result. CheckHeldCells is the shared ceiling test that
 * the readers call as they collect cells.
 */
#include "SheetBook.h"

#include <charconv>

#include "Errors.h"
#include "OdsReader.h"
#include "SheetErrors.h"
#include "TableModel.h"
#include "XlsxReader.h"
#include "ZipArchive.h"

// Below the ceiling nothing is checked. Past it, the count is handed to TTableModel::CheckCapacity
// as that many cells in one column.
void CheckHeldCells(long long cells) {
    if (cells > TTableModel::kCellCeiling) {
        TTableModel::CheckCapacity(cells, 1);
    }
}

// Book is declared after Zip, so it is destroyed first and never outlives the archive that the ODS
// reader refers to.
struct TSheetBook::TReader {
    TZipArchive Zip;
    std::unique_ptr<TBookReader> Book;

    TReader(std::string_view bytes, const std::string& name) : Zip(bytes, name) {}
};

TSheetBook::TSheetBook(std::string bytes, std::string name)
    : FBytes(std::move(bytes)), FName(std::move(name)) {
    // The archive is built over FBytes, which has already been filled, so FBytes must stay
    // unchanged for as long as FReader lives.
    FReader = std::make_unique<TReader>(FBytes, FName);
    TZipArchive& zip = FReader->Zip;
    // Only the first 80 bytes of mimetype are peeked. xl/workbook.bin is tested before
    // [Content_Types].xml, so a binary book is refused instead of being handed to the xlsx reader.
    if (zip.Has("mimetype") &&
        zip.Peek("mimetype", 80).starts_with("application/vnd.oasis.opendocument.spreadsheet")) {
        FFormat = TBookFormat::bfOds;
        FReader->Book = std::make_unique<TOdsReader>(zip, FName);
    } else if (zip.Has("xl/workbook.bin")) {
        throw ESheetError("ファイル " + FName +
                          " は Excel バイナリ ブック (.xlsb) のため読み込めません。表計算ソフトで "
                          ".xlsx か .ods として保存してから開いてください");
    } else if (zip.Has("[Content_Types].xml")) {
        FFormat = TBookFormat::bfXlsx;
        FReader->Book = std::make_unique<TXlsxReader>(zip, FName);
    } else {
        throw ESheetError(
            "ファイル " + FName +
            " は表計算のファイル (.xlsx, .ods) ではない ZIP ファイルのため読み込めません");
    }
}

TSheetBook::~TSheetBook() = default;

std::vector<std::string> TSheetBook::SheetNames() const {
    return FReader->Book->SheetNames();
}

std::vector<TSheetInfo> TSheetBook::Sheets() {
    std::vector<TSheetInfo> sheets;
    const std::vector<std::string> names = SheetNames();
    for (std::size_t k = 0; k < names.size(); ++k) {
        // The indexes follow the order of the names, so each size goes with its own name.
        const auto [rows, cols] = FReader->Book->SheetSize(static_cast<int>(k));
        sheets.push_back({names[k], rows, cols});
    }
    return sheets;
}

int TSheetBook::ActiveSheet() const {
    return FReader->Book->ActiveSheet();
}

// A name match wins over a number: a sheet literally named "2" is found by its name before the
// second sheet is found by number.
int TSheetBook::FindSheet(std::string_view name) const {
    const std::vector<std::string> names = SheetNames();
    for (std::size_t k = 0; k < names.size(); ++k) {
        if (names[k] == name) {
            return static_cast<int>(k);
        }
    }
    int number = 0;
    // The number must be the whole text and lie from 1 to the count: with 3 sheets, "3" gives
    // index 2, while "0", "4" and "2a" fall through to the error.
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
    if (error == std::errc() && end == name.data() + name.size() && number >= 1 &&
        number <= static_cast<int>(names.size())) {
        return number - 1;
    }
    // The sheet names are quoted and joined for the message, so the user sees which names exist.
    std::string list;
    for (const std::string& sheet : names) {
        list += (list.empty() ? "「" : "、「") + sheet + "」";
    }
    throw ESheetError("ファイル " + FName + " にはシート「" + std::string(name) +
                      "」がありません（あるのは " + list + "）");
}

TSheetReadResult TSheetBook::Read(int index) {
    return Result(FReader->Book->ReadSheet(index));
}

TSheetReadResult TSheetBook::ReadActive() {
    return Result(FReader->Book->ReadActiveSheet());
}

// BuildContent moves the texts out of the grid and frees its rows, so the grid is taken by value
// and used only once.
TSheetReadResult TSheetBook::Result(TSheetGrid grid) {
    TSheetReadResult result;
    result.Content = grid.BuildContent(result.LeftOut);
    return result;
}

std::string TSheetBook::SheetList() {
    std::string list;
    const std::vector<TSheetInfo> sheets = Sheets();
    // Sheets may read sheets to find their sizes before the active index is asked for.
    const int active = ActiveSheet();
    for (std::size_t k = 0; k < sheets.size(); ++k) {
        list += std::to_string(k + 1) + "\t" + sheets[k].Name + "\t" +
                std::to_string(sheets[k].Rows) + " 行 × " + std::to_string(sheets[k].Cols) + " 列" +
                (static_cast<int>(k) == active ? "\t(作業中のシート)" : "") + "\n";
    }
    return list;
}

std::string SheetLeftOutMessage(const TSheetReadResult& read, std::size_t maxLines) {
    if (read.LeftOut.empty()) {
        return {};
    }
    std::string message = "表に入れられないため、次のものは読み込みませんでした。\n";
    // At most maxLines notes are listed, and the rest are counted: 35 notes with maxLines 30 give
    // 30 lines and a count of 5.
    const std::size_t shown = std::min(read.LeftOut.size(), maxLines);
    for (std::size_t k = 0; k < shown; ++k) {
        message += read.LeftOut[k] + "\n";
    }
    if (shown < read.LeftOut.size()) {
        message += "ほか " + std::to_string(read.LeftOut.size() - shown) + " 件\n";
    }
    return message;
}
