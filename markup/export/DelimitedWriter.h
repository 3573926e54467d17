#pragma once

#include <vector>

#include "ExportTable.h"

// Comma-separated text as RFC 4180 has it, or tab-separated text with the same quoting: the
// texts only, a span's text in its first slot and its other slots empty, records ended by
// CR LF. A field is quoted when it holds the separator, a double quote or a line break; a row
// of one empty field is written "" so that readers do not take it for no row. Tables after the
// first follow an empty line.
class TDelimitedWriter final : public TExportWriter {
public:
    TDelimitedWriter(TStream& stream, char separator, bool byteOrderMark);

    void BeginTable(const TExportTableInfo& info) override;
    void Row(const TExportRow& row) override;
    void EndTable() override {}

private:
    char FSeparator;
    bool FByteOrderMark;
    int FTables = 0;
    std::vector<char> FRow;  // reused for every row
};
