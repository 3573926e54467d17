/*
 * Writes tables as JSON arrays, one row at a time. AppendString turns text into a JSON string
 * literal. AppendValue writes a text as a bare number instead when numbers are on and IsJsonNumber
 * accepts it. Separators depend on state kept between calls: FTables counts the tables begun,
 * FAnyRow says whether the current array has an element yet, and FRowKeys holds the keys already
 * used in the current row object. EndRun closes the outer array that wraps several tables.
 */
#include "JsonWriter.h"

#include <algorithm>

namespace {

constexpr char kHex[] = "0123456789abcdef";

void AppendString(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (byte < 0x20) {
                    out += "\\u00";
                    out += kHex[byte >> 4];
                    out += kHex[byte & 0xF];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

TJsonWriter::TJsonWriter(TStream& stream, bool numbers)
    : TExportWriter(stream), FNumbers(numbers) {}

bool TJsonWriter::IsJsonNumber(std::string_view text) {
    std::size_t i = 0;
    const auto digits = [&] {
        const std::size_t start = i;
        while (i < text.size() && IsDigit(text[i])) {
            ++i;
        }
        return i > start;
    };
    if (i < text.size() && text[i] == '-') {
        ++i;
    }
    // A leading 0 takes no further digits: "012" stops after the 0, and the final check fails
    // because 1 is not 3.
    if (i < text.size() && text[i] == '0') {
        ++i;
    } else if (i >= text.size() || !digits()) {
        return false;
    }
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (!digits()) {
            return false;
        }
    }
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        if (!digits()) {
            return false;
        }
    }
    // Any trailing byte, as in "12abc" or "1 ", rejects the text.
    return i == text.size();
}

void TJsonWriter::AppendValue(std::string_view text) {
    if (FNumbers && IsJsonNumber(text)) {
        Out() += text;
    } else {
        AppendString(Out(), text);
    }
}

void TJsonWriter::BeginTable(const TExportTableInfo& info) {
    std::string& out = Out();
    // With one table, the output is that table's array. With more, the first BeginTable opens an
    // outer array and the later ones add commas.
    if (TableCount() > 1) {
        out += FTables == 0 ? "[\n" : ",\n";
    }
    ++FTables;
    FKeys = info.Keys;
    FAnyRow = false;
    out += '[';
}

void TJsonWriter::BeginElement() {
    // Each element starts on its own line, indented by two spaces.
    Out() += FAnyRow ? ",\n  " : "\n  ";
    FAnyRow = true;
}

void TJsonWriter::Row(const TExportRow& row) {
    std::string& out = Out();
    if (!FKeys) {
        BeginElement();
        out += '[';
        for (std::size_t i = 0; i < row.Slots.size(); ++i) {
            if (i > 0) {
                out += ", ";
            }
            AppendValue(row.Slots[i].Covered ? std::string_view() : row.Slots[i].Text);
        }
        out += ']';
        FlushIfFull();
        return;
    }
    // Head rows produce no object because their texts already reach the body rows as Key.
    if (row.Part == TExportRowPart::epHead) {
        return;
    }
    bool anyCell = false;
    bool headOnly = true;
    for (const TExportSlot& slot : row.Slots) {
        if (!slot.Covered) {
            anyCell = true;
            headOnly = headOnly && slot.Header && slot.Key.empty();
        }
    }
    // Rows with no cell of their own, or with only header cells that have no key (a head row
    // outside thead), are skipped.
    if (!anyCell || headOnly) {
        return;
    }
    BeginElement();
    out += '{';
    FRowKeys.clear();
    for (std::size_t x = 0; x < row.Slots.size(); ++x) {
        const TExportSlot& slot = row.Slots[x];
        if (slot.Covered) {
            continue;
        }
        // A cell with no key takes its 1-based column number, and repeated keys are numbered. For
        // example, three cells keyed "Price" give "Price", "Price (2)" and "Price (3)".
        const std::string base = slot.Key.empty() ? std::to_string(x + 1) : std::string(slot.Key);
        std::string key = base;
        for (int n = 2; std::find(FRowKeys.begin(), FRowKeys.end(), key) != FRowKeys.end(); ++n) {
            key = base + " (" + std::to_string(n) + ")";
        }
        if (!FRowKeys.empty()) {
            out += ", ";
        }
        AppendString(out, key);
        out += ": ";
        AppendValue(slot.Text);
        FRowKeys.push_back(std::move(key));
    }
    out += '}';
    FlushIfFull();
}

void TJsonWriter::EndTable() {
    // An empty table gives "[]". Otherwise the closing bracket goes on its own line.
    Out() += FAnyRow ? "\n]" : "]";
}

void TJsonWriter::EndRun() {
    if (TableCount() > 1) {
        Out() += "\n]";
    }
    // When no table was begun, an empty array stands in for the output.
    if (FTables > 0) {
        Out() += '\n';
    } else {
        Out() += "[]\n";
    }
}
