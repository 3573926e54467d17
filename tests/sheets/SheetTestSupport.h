#pragma once

#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "Files.h"
#include "SheetBook.h"

// The book's sheet read as a table.
inline TSheetReadResult ReadSheetOf(const std::string& path, int sheet = -1) {
    TSheetBook book(ReadFileBytes(path), path);
    return book.Read(sheet < 0 ? book.ActiveSheet() : sheet);
}

// The table's texts row by row, for comparing whole tables at a glance.
inline std::vector<std::vector<std::string>> Texts(const TTableContent& content) {
    std::vector<std::vector<std::string>> rows;
    for (const TTableRowContent& row : content.Rows) {
        rows.push_back(row.Texts);
    }
    return rows;
}

inline std::vector<std::string> Attributes(const TTableContent& content, std::size_t row,
                                           std::size_t col) {
    return content.Rows.at(row).Cells.at(col).Attributes();
}
