#pragma once

#include <string>
#include <vector>

#include "ExportTable.h"

// A table as a JSON array. With column headers, one object a row of the body and foot, each
// cell (in column order) keyed by its column headers joined with " / "; a cell without any is
// keyed by its column's number ("1", "2", …). A key a row already holds gets " (2)", " (3)" …
// up to the first that is free. Head rows, and rows of header cells without column headers of
// their own (a head outside thead), are not objects. Without column headers anywhere: one array
// of texts a row, a span's text in its first slot and the others empty. Texts stay strings;
// with numbers, a text that is a JSON number is written as that number. Several tables make an
// array of those arrays.
class TJsonWriter final : public TExportWriter {
public:
    TJsonWriter(TStream& stream, bool numbers);

    void BeginTable(const TExportTableInfo& info) override;
    void Row(const TExportRow& row) override;
    void EndTable() override;

    // Whether text is a number as JSON writes one.
    static bool IsJsonNumber(std::string_view text);

private:
    void EndRun() override;
    void AppendValue(std::string_view text);
    void BeginElement();

    bool FNumbers;
    bool FKeys = false;
    int FTables = 0;
    bool FAnyRow = false;
    std::vector<std::string> FRowKeys;  // reused for every row
};
