#pragma once

#include <string>
#include <vector>

#include "TableDocument.h"

// Lines of a rows × cols CSV table with quoted fields, Japanese text and separators inside
// quotes, about 8 MB for 300 × 3,333: the largest table the model holds.
inline std::vector<std::string> GenerateCsvLines(int rows, int cols) {
    static const char* const kWords[] = {"東京", "大阪府",    "Quillet",    "\"名古屋,中区\"",
                                         "42",   "\"a b c\"", "札幌市北区", "x"};
    std::vector<std::string> lines;
    lines.reserve(rows);
    unsigned seed = 12345;
    for (int r = 0; r < rows; ++r) {
        std::string line;
        for (int c = 0; c < cols; ++c) {
            if (c > 0) {
                line += ',';
            }
            seed = seed * 1103515245u + 12345u;
            line += kWords[(seed >> 16) % 8];
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

// A document of the generated Rows × Cols table, loaded once per program: loading the largest
// table takes longer than most of what is measured on it.
template <int Rows, int Cols>
TTableDocument& GeneratedTable() {
    static TTableDocument table;
    static const bool loaded = [] {
        table.LoadTableText(GenerateCsvLines(Rows, Cols), TDelimiterKind::dkComma);
        return true;
    }();
    (void)loaded;
    return table;
}
