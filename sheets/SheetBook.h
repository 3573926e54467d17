#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "TableContent.h"

class TSheetGrid;
class TZipArchive;

// One sheet of a book as the list of sheets shows it.
struct TSheetInfo {
    std::string Name;
    // The used range: as an xlsx sheet records it, else as read (hidden rows and columns left
    // out).
    long long Rows = 0;
    long long Cols = 0;
};

// A sheet read as a table, and what it held that the table cannot.
struct TSheetReadResult {
    TTableContent Content;
    std::vector<std::string> LeftOut;
};

enum class TBookFormat { bfXlsx, bfOds };

// A spreadsheet book (.xlsx or .ods) held in memory. Every sheet is read as the spreadsheet
// shows it: number formats applied, merged areas as spans, the header rows and columns the
// author gave (an Excel table's header and totals rows, frozen panes, ODS header rows) as th,
// thead and tfoot, hidden rows and columns left out.
class TSheetBook {
public:
    // name is for the messages. Throws ESheetError for a file that is no book or is damaged,
    // ESheetLimit past a limit.
    TSheetBook(std::string bytes, std::string name);
    TSheetBook(const TSheetBook&) = delete;
    TSheetBook& operator=(const TSheetBook&) = delete;
    ~TSheetBook();

    TBookFormat Format() const { return FFormat; }
    const std::string& Name() const { return FName; }
    // The sheets' names in the book's order (charts left out).
    std::vector<std::string> SheetNames() const;
    // The names with each one's size (reads a sheet that does not record its size).
    std::vector<TSheetInfo> Sheets();
    // The sheet shown when the book was saved.
    int ActiveSheet() const;
    // The sheet named name, else the sheet numbered name (from 1). Throws ESheetError naming
    // the sheets there are.
    int FindSheet(std::string_view name) const;
    // The sheet as a table. Throws ETableTooLarge when it passes the window's ceiling.
    TSheetReadResult Read(int index);
    // Read(ActiveSheet()), in one reading of the book where its format allows.
    TSheetReadResult ReadActive();

    // The list the converter prints for --list-sheets: one line per sheet, number, name, size,
    // the active one marked.
    std::string SheetList();

private:
    struct TReader;
    static TSheetReadResult Result(TSheetGrid grid);
    std::string FBytes;
    std::string FName;
    TBookFormat FFormat;
    std::unique_ptr<TReader> FReader;
};

// The left-out note of a sheet read: what was not kept, one line each; empty when nothing.
std::string SheetLeftOutMessage(const TSheetReadResult& read, std::size_t maxLines = 30);
