#include "DelimitedWriter.h"

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

void AppendDelimitedField(std::string& out, std::string_view text, char separator) {
    if (text.find_first_of(separator == ',' ? std::string_view(",\"\r\n")
                                            : std::string_view("\t\"\r\n")) ==
        std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"') {
            out += '"';
        }
        out += c;
    }
    out += '"';
}

}  // namespace

TDelimitedWriter::TDelimitedWriter(TStream& stream, char separator, bool byteOrderMark)
    : TExportWriter(stream), FSeparator(separator), FByteOrderMark(byteOrderMark) {}

void TDelimitedWriter::BeginTable(const TExportTableInfo&) {
    if (FTables == 0 && FByteOrderMark) {
        Out() += kByteOrderMark;
    }
    if (FTables > 0) {
        Out() += "\r\n";
    }
    ++FTables;
}

void TDelimitedWriter::Row(const TExportRow& row) {
    std::string& out = Out();
    if (row.Slots.size() == 1 && (row.Slots[0].Covered || row.Slots[0].Text.empty())) {
        out += "\"\"\r\n";
    } else {
        for (std::size_t i = 0; i < row.Slots.size(); ++i) {
            if (i > 0) {
                out += FSeparator;
            }
            if (!row.Slots[i].Covered) {
                AppendDelimitedField(out, row.Slots[i].Text, FSeparator);
            }
        }
        out += "\r\n";
    }
    FlushIfFull();
}
