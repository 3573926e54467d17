/*
 * Reads recovery markup back into a table: the bytes are parsed into a tree and read as the
 * program's own markup, and PutBackNames then takes the carrier attribute lines out of each cell.
 * The carriers give each row's place, group start and block element name, and wrap attribute lines
 * that are restored. Rows are then put back in the order of their places. ReadRecoveryOrigin
 * reads, apart from the table, the file, save and clipboard values of the instruction at the start
 * of the bytes.
 */
#include "RecoveryMarkupReader.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <utility>
#include <vector>

#include "AttributeList.h"
#include "MarkupParser.h"

namespace {

// Each row's place is the number in its row carrier, else the place of the row before plus 0.001,
// starting from -1; rows with carriers 0, none and 3 get places 0, 0.001 and 3.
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
                // A row carrier whose value is not a whole number is kept as an ordinary attribute
                // line.
                if (name == kRecoveryRowCarrier &&
                    std::from_chars(value.data(), value.data() + value.size(), at).ec ==
                        std::errc()) {
                    place = static_cast<double>(at);
                    row.NewGroup = false;  // the carrier below says it, whatever the markup says
                    line = lines.erase(line);
                    continue;
                }
                if (name == kRecoveryGroupCarrier) {
                    row.NewGroup = true;
                    line = lines.erase(line);
                    continue;
                }
                // An element carrier on a row that is not a block is left in the cell's lines.
                if (name == kRecoveryElementCarrier && row.Kind == TRowKind::rkBlock) {
                    row.ElementName = std::string(value);
                    line = lines.erase(line);
                    continue;
                }
                // A wrapped attribute line is replaced by its value and kept, so the cell writes
                // it again.
                if (name.starts_with(kRecoveryAttributeCarrier)) {
                    *line = std::string(value);
                }
                ++line;
            }
            // A cell whose every line was a carrier gets an empty attribute list.
            if (lines.empty()) {
                cell.SetAttributes({});
            }
        }
        // Each place is paired with the row's index, so the rows can be moved once the pairs are
        // sorted.
        places.emplace_back(place, places.size());
    }
    // Pairs compare by place and then by index, so rows with equal places keep their reading
    // order.
    std::stable_sort(places.begin(), places.end());
    std::vector<TTableRowContent> rows;
    rows.reserve(content.Rows.size());
    for (const auto& [at, index] : places) {
        rows.push_back(std::move(content.Rows[index]));
    }
    content.Rows = std::move(rows);
}

// The value of name="…" within the instruction's text; empty when it is not there.
std::string OriginValue(std::string_view instruction, std::string_view name) {
    // The name is matched with its leading blank and opening quote, and the value runs to the next
    // quote; an unclosed value gives an empty string, as a missing one does.
    const std::string key = " " + std::string(name) + "=\"";
    const std::size_t at = instruction.find(key);
    if (at == std::string_view::npos) {
        return {};
    }
    const std::size_t begin = at + key.size();
    const std::size_t end = instruction.find('"', begin);
    return end == std::string_view::npos ? std::string()
                                         : DecodedOriginValue(instruction.substr(begin, end - begin));
}

}  // namespace

TRecoveryOrigin ReadRecoveryOrigin(std::string_view bytes) {
    if (!bytes.starts_with(kRecoveryOriginStart)) {
        return {};
    }
    // Bytes without the start or without "?>" give an empty origin, so markup written without one
    // still reads.
    const std::size_t end = bytes.find("?>");
    if (end == std::string_view::npos) {
        return {};
    }
    // The leading blank lets every name be looked for as " name=".
    const std::string_view instruction =
        bytes.substr(kRecoveryOriginStart.size() - 1, end - (kRecoveryOriginStart.size() - 1));
    TRecoveryOrigin origin;
    origin.FileName = OriginValue(instruction, "file");
    origin.SaveFileName = OriginValue(instruction, "save");
    // Only the exact value "1" counts as a clipboard origin.
    origin.Clipboard = OriginValue(instruction, "clipboard") == "1";
    return origin;
}

TTableContent ReadRecoveryMarkup(std::string_view bytes) {
    // Written here, so read as it stands whatever its shape.
    TTableContent content =
        ReadMarkupTree(ParseMarkup(bytes).DocumentElement, {}, TMarkupOrigin::moOwn).Content;
    // Carriers are taken out only after the whole tree is read, since a row's place may send it
    // behind rows read after it.
    PutBackNames(content);
    return content;
}
