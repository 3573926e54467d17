#include "RecoveryMarkup.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <utility>
#include <vector>

#include "AttributeList.h"
#include "MarkupOutput.h"
#include "MarkupParser.h"
#include "MarkupStream.h"
#include "TableDocument.h"
#include "Stream.h"
#include "Utf.h"
#include "XmlName.h"

namespace {

constexpr std::string_view kElementCarrier = "data-quillet-element";
constexpr std::string_view kAttributeCarrier = "data-quillet-attribute-";
constexpr std::string_view kRowCarrier = "data-quillet-row";
// The markup shows a row's new-group mark only where it starts a group the rows would not.
constexpr std::string_view kGroupCarrier = "data-quillet-new-group";

TOutputPreferences RecoveryPreferences() {
    TOutputPreferences preferences;
    preferences.IndentChar = 9;
    preferences.EmptyCells.clear();
    return preferences;
}

bool IsName(std::string_view name) {
    return IsXmlName(Utf8ToUtf16(name));
}

// The cell as the recovery file writes it: every name the markup cannot hold carried in an
// attribute of its own; on a block row's first cell a name of the element that is no XML name;
// on the row's first uncovered cell the row's place and its new-group mark, since the markup
// puts a table's foot before its body, wherever its rows stand in the grid. Empty optional
// when the cell carries nothing and is written as it is.
std::optional<TTableCell> CarriedCell(const TTableCell& cell, bool elementHere,
                                      std::string_view elementName, bool placeHere,
                                      std::size_t rowIndex, bool newGroup) {
    const auto bad = [](const std::string& line) { return !IsName(AttributeLineName(line)); };
    if (!elementHere && !placeHere && std::none_of(cell.Attributes().begin(),
                                                   cell.Attributes().end(), bad)) {
        return std::nullopt;
    }
    TTableCell carried = cell;
    for (std::size_t k = 0; k < cell.Attributes().size(); ++k) {
        std::string& line = carried.EditAttributes()[k];
        if (bad(line)) {
            line = std::string(kAttributeCarrier) + std::to_string(k) + "=" + line;
        }
    }
    if (elementHere) {
        auto& lines = carried.EditAttributes();
        lines.insert(lines.begin(), std::string(kElementCarrier) + "=" + std::string(elementName));
    }
    if (placeHere) {
        auto& lines = carried.EditAttributes();
        lines.insert(lines.begin(), std::string(kRowCarrier) + "=" + std::to_string(rowIndex));
        if (newGroup) {
            lines.insert(lines.begin() + 1, std::string(kGroupCarrier) + "=1");
        }
    }
    return carried;
}

void PutBackNames(TTableContent& content) {
    // A row without its place (all its cells covered) stays behind the row read before it.
    std::vector<std::pair<double, std::size_t>> places;
    double place = -1;
    for (TTableRowContent& row : content.Rows) {
        place += 0.001;
        for (TTableCell& cell : row.Cells) {
            if (cell.Attributes().empty()) {
                continue;
            }
            auto& lines = cell.EditAttributes();
            for (auto line = lines.begin(); line != lines.end();) {
                const std::string_view name = AttributeLineName(*line);
                const std::string_view value = AttributeLineValue(*line);
                long long at = 0;
                if (name == kRowCarrier &&
                    std::from_chars(value.data(), value.data() + value.size(), at).ec ==
                        std::errc()) {
                    place = static_cast<double>(at);
                    row.NewGroup = false;  // the carrier below says it, whatever the markup says
                    line = lines.erase(line);
                    continue;
                }
                if (name == kGroupCarrier) {
                    row.NewGroup = true;
                    line = lines.erase(line);
                    continue;
                }
                if (name == kElementCarrier && row.Kind == TRowKind::rkBlock) {
                    row.ElementName = std::string(value);
                    line = lines.erase(line);
                    continue;
                }
                if (name.starts_with(kAttributeCarrier)) {
                    *line = std::string(value);
                }
                ++line;
            }
            if (lines.empty()) {
                cell.SetAttributes({});
            }
        }
        places.emplace_back(place, places.size());
    }
    std::stable_sort(places.begin(), places.end());
    std::vector<TTableRowContent> rows;
    rows.reserve(content.Rows.size());
    for (const auto& [at, index] : places) {
        rows.push_back(std::move(content.Rows[index]));
    }
    content.Rows = std::move(rows);
}

// The origin rides in a processing instruction before the markup, where the reader does not
// look. Its values are percent-encoded wherever they could end it or break its attributes.
constexpr std::string_view kOriginStart = "<?quillet-origin ";

std::string Encoded(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '%' || c == '"' || c == '?' || c == '<' ||
            c == '>' || c == '&') {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0xF];
        } else {
            out += c;
        }
    }
    return out;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

std::string Decoded(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '%' && i + 2 < value.size() && HexDigit(value[i + 1]) >= 0 &&
            HexDigit(value[i + 2]) >= 0) {
            out += static_cast<char>(HexDigit(value[i + 1]) * 16 + HexDigit(value[i + 2]));
            i += 2;
        } else {
            out += value[i];
        }
    }
    return out;
}

// The value of name="…" within the instruction's text; empty when it is not there.
std::string OriginValue(std::string_view instruction, std::string_view name) {
    const std::string key = " " + std::string(name) + "=\"";
    const std::size_t at = instruction.find(key);
    if (at == std::string_view::npos) {
        return {};
    }
    const std::size_t begin = at + key.size();
    const std::size_t end = instruction.find('"', begin);
    return end == std::string_view::npos ? std::string()
                                         : Decoded(instruction.substr(begin, end - begin));
}

}  // namespace

std::string RecoveryMarkup(const TTableDocument& document, const TRecoveryOrigin& origin) {
    TRecoveryMarkupWriter writer(document, origin);
    writer.WriteRows(std::numeric_limits<std::size_t>::max());
    return writer.TakeBytes();
}

// Written straight from the document a row at a time, as the markup of the table: a copy of a
// table of millions of cells would hold the window up every time it is kept.
TRecoveryMarkupWriter::TRecoveryMarkupWriter(const TTableDocument& document,
                                             const TRecoveryOrigin& origin)
    : FDocument(document), FPreferences(RecoveryPreferences()) {
    FStream.Write(std::string(kOriginStart) + "file=\"" + Encoded(origin.FileName) +
                  "\" save=\"" + Encoded(origin.SaveFileName) + "\" clipboard=\"" +
                  (origin.Clipboard ? "1" : "0") + "\"?>\n");
    const TTableModel& model = document.Model();
    const TGridData& grid = document.Grid();
    // Room for the whole copy from the start: a string of tens of megabytes doubled as it
    // grows would be copied whole within one slice of a window's time.
    std::size_t estimate = 4096;
    for (int r = 0; r < grid.RowCount() - 1; ++r) {
        if (model.Row(r).Kind == TRowKind::rkTfoot) {
            FLastTfoot = r;
        }
        estimate += 48;
        for (const std::string& text : grid.RowTexts(r + 1)) {
            estimate += text.size() + 10;
        }
    }
    FStream.Reserve(estimate + estimate / 4);
    const auto cols = static_cast<std::size_t>(grid.ColCount() - 1);
    FTexts.resize(cols);
    FCells.resize(cols);
    FCarried.reserve(cols);
    FWriter = std::make_unique<TMarkupStreamWriter>(FPreferences, FStream);
}

TRecoveryMarkupWriter::~TRecoveryMarkupWriter() = default;

bool TRecoveryMarkupWriter::WriteRows(std::size_t rows) {
    const TGridData& grid = FDocument.Grid();
    const TTableModel& model = FDocument.Model();
    const int last = grid.RowCount() - 1;
    for (; FRow < last; ++FRow) {
        if (rows-- == 0) {
            return false;
        }
        const int r = FRow;
        const TTableRow& row = model.Row(r);
        const bool badElement = row.Kind == TRowKind::rkBlock && !IsName(row.ElementName);
        FCarried.clear();
        bool placed = false;
        for (std::size_t c = 0; c < FCells.size(); ++c) {
            FTexts[c] = grid.Cells(static_cast<int>(c) + 1, r + 1);
            TTableCell* cell = row.Cells[c];
            const bool placeHere = !placed && cell->Cover == TCellCover::ccNone;
            placed = placed || placeHere;
            std::optional<TTableCell> copy =
                CarriedCell(*cell, badElement && c == 0, row.ElementName, placeHere,
                            static_cast<std::size_t>(r), row.NewGroup);
            FCells[c] = copy ? &FCarried.emplace_back(std::move(*copy)) : cell;
        }
        const TStreamRow streamRow{r + 1,
                                   row.Kind,
                                   badElement ? std::string_view("div") : row.ElementName,
                                   row.NewGroup,
                                   FTexts,
                                   FCells,
                                   FLastTfoot > r};
        CheckMarkupRow(streamRow);
        FWriter->Row(streamRow);
    }
    if (!FFinished) {
        FFinished = true;
        FWriter->Finish();
    }
    return true;
}

std::string TRecoveryMarkupWriter::TakeBytes() {
    return FStream.TakeData();
}

TRecoveryOrigin ReadRecoveryOrigin(std::string_view bytes) {
    if (!bytes.starts_with(kOriginStart)) {
        return {};
    }
    const std::size_t end = bytes.find("?>");
    if (end == std::string_view::npos) {
        return {};
    }
    // The leading blank lets every name be looked for as " name=".
    const std::string_view instruction =
        bytes.substr(kOriginStart.size() - 1, end - (kOriginStart.size() - 1));
    TRecoveryOrigin origin;
    origin.FileName = OriginValue(instruction, "file");
    origin.SaveFileName = OriginValue(instruction, "save");
    origin.Clipboard = OriginValue(instruction, "clipboard") == "1";
    return origin;
}

TTableContent ReadRecoveryMarkup(std::string_view bytes) {
    // Written here, so read as it stands whatever its shape.
    TTableContent content =
        ReadMarkupTree(ParseMarkup(bytes).DocumentElement, {}, TMarkupOrigin::moOwn).Content;
    PutBackNames(content);
    return content;
}
