// Writes the books the spreadsheet comparison reads: ROWS × 20 cells (a head row, then names
// from a few hundred shared strings, dates, numbers in three formats, a text column and a
// merge every thousand rows), as FOLDER/book.xlsx (libxlsxwriter) and FOLDER/book.ods (its
// content written here, zipped with libzip).
#include <xlsxwriter.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Must match number-columns-repeated="20" in the ODS content; change both together.
constexpr int kCols = 20;

// The text depends on col % 5, so the pattern repeats every five columns; e.g. row 1234, column 7
// (7 % 5 = 2) gives 1234 * 7 % 100000 = 8638.
std::string CellText(long row, int col) {
    switch (col % 5) {
        case 0:
            // row % 300 gives at most 300 distinct names, so the same strings recur throughout the
            // column.
            return "支店" + std::to_string(row % 300);
        case 1:
            // The day stays within 1 to 28, so every month and day pair is a valid date; e.g. row
            // 40 gives 2024/5/13.
            return "2024/" + std::to_string(1 + row % 12) + "/" + std::to_string(1 + row % 28);
        case 2:
            return std::to_string(row * 7 % 100000);
        case 3:
            return std::to_string(row % 1000) + ".50";
        default:
            return "メモ " + std::to_string(row);
    }
}

// Writes a head row of 列1 to 列20, then rows 1 to rows. Columns 0 and 4 of each five are strings,
// and 1 to 3 are numbers with a format. Returns whether workbook_close, which writes the file,
// succeeded.
bool WriteXlsx(const std::string& path, long rows) {
    // Not in constant memory: that mode writes strings inline, and the names are to be shared.
    lxw_workbook* book = workbook_new(path.c_str());
    lxw_worksheet* sheet = workbook_add_worksheet(book, "data");
    lxw_format* date = workbook_add_format(book);
    format_set_num_format(date, "yyyy/m/d");
    lxw_format* whole = workbook_add_format(book);
    format_set_num_format(whole, "#,##0");
    lxw_format* money = workbook_add_format(book);
    format_set_num_format(money, "#,##0.00");
    for (int c = 0; c < kCols; ++c) {
        worksheet_write_string(sheet, 0, static_cast<lxw_col_t>(c),
                               ("列" + std::to_string(c + 1)).c_str(), nullptr);
    }
    for (long r = 1; r <= rows; ++r) {
        const auto row = static_cast<lxw_row_t>(r);
        for (int c = 0; c < kCols; ++c) {
            const auto col = static_cast<lxw_col_t>(c);
            switch (c % 5) {
                case 0:
                    worksheet_write_string(sheet, row, col, CellText(r, c).c_str(), nullptr);
                    break;
                case 1:
                    // A number with a date format rather than CellText's text; r % 365 keeps it
                    // within 365 consecutive values.
                    worksheet_write_number(sheet, row, col, 45292 + r % 365, date);
                    break;
                case 2:
                    worksheet_write_number(sheet, row, col, static_cast<double>(r * 7 % 100000),
                                           whole);
                    break;
                case 3:
                    // Matches CellText's ".50" text as a number; e.g. row 2005 gives 5 + 0.5 =
                    // 5.5.
                    worksheet_write_number(sheet, row, col, r % 1000 + 0.5, money);
                    break;
                default:
                    worksheet_write_string(sheet, row, col, CellText(r, c).c_str(), nullptr);
                    break;
            }
        }
    }
    // Columns 18 and 19 are merged at every thousandth row; with fewer than 1000 rows there is no
    // merge.
    for (long r = 1000; r <= rows; r += 1000) {
        worksheet_merge_range(sheet, static_cast<lxw_row_t>(r), 18, static_cast<lxw_row_t>(r), 19,
                              "結合", nullptr);
    }
    return workbook_close(book) == LXW_NO_ERROR;
}

// Builds content.xml in memory as one string, then zips it after a mimetype entry added first and
// stored uncompressed. Returns false if the archive can't be opened or closed.
bool WriteOds(const std::string& path, long rows) {
    std::string content =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.3\">"
        "<office:body><office:spreadsheet><table:table table:name=\"data\">"
        "<table:table-column table:number-columns-repeated=\"20\"/><table:table-row>";
    for (int c = 0; c < kCols; ++c) {
        content += "<table:table-cell office:value-type=\"string\"><text:p>列" +
                   std::to_string(c + 1) + "</text:p></table:table-cell>";
    }
    content += "</table:table-row>";
    for (long r = 1; r <= rows; ++r) {
        content += "<table:table-row>";
        // At each thousandth row, column 18 is written as one cell spanning two, followed by a
        // covered cell, and the loop stops there, matching the xlsx merge.
        const bool merged = r % 1000 == 0;
        for (int c = 0; c < kCols; ++c) {
            if (merged && c == 18) {
                content +=
                    "<table:table-cell table:number-columns-spanned=\"2\" "
                    "table:number-rows-spanned=\"1\"><text:p>結合</text:p></table:table-cell>"
                    "<table:covered-table-cell/>";
                break;
            }
            content +=
                "<table:table-cell><text:p>" + CellText(r, c) + "</text:p></table:table-cell>";
        }
        content += "</table:table-row>";
    }
    // Closes the table with one row element that repeats an empty cell, then ends the spreadsheet,
    // body and document.
    content +=
        "<table:table-row table:number-rows-repeated=\"1048000\"><table:table-cell "
        "table:number-columns-repeated=\"16384\"/></table:table-row>"
        "</table:table></office:spreadsheet></office:body></office:document-content>";
    const std::string mimetype = "application/vnd.oasis.opendocument.spreadsheet";
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) {
        return false;
    }
    // With the last argument 0, libzip does not free the buffer and reads it only at zip_close, so
    // mimetype and content must live until the return.
    zip_source_t* type = zip_source_buffer(archive, mimetype.data(), mimetype.size(), 0);
    const zip_int64_t index = zip_file_add(archive, "mimetype", type, 0);
    // Stored uncompressed, and added before content.xml so that it is the first entry in the
    // archive.
    zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    zip_file_add(archive, "content.xml",
                 zip_source_buffer(archive, content.data(), content.size(), 0), 0);
    // zip_close writes the archive, and its result is the function's result.
    return zip_close(archive) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Wrong argument count exits with 2, apart from the 1 used for a failed write.
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_sheet_book FOLDER ROWS\n");
        return 2;
    }
    const std::string folder = argv[1];
    // atol gives 0 for a non-number, which writes only the head row in both books.
    const long rows = std::atol(argv[2]);
    // If the xlsx fails, && skips the ODS; either failure gives exit code 1.
    return WriteXlsx(folder + "/book.xlsx", rows) && WriteOds(folder + "/book.ods", rows) ? 0 : 1;
}
