#include "RecoveryMarkup.h"

#include <algorithm>
#include <charconv>
#include <utility>
#include <vector>

#include "AttributeList.h"
#include "MarkupOutput.h"
#include "MarkupParser.h"
#include "TableDocument.h"
#include "Utf.h"
#include "XmlName.h"

namespace {

constexpr std::string_view kElementCarrier = "data-quillet-element";
constexpr std::string_view kAttributeCarrier = "data-quillet-attribute-";
constexpr std::string_view kRowCarrier = "data-quillet-row";

TOutputPreferences RecoveryPreferences() {
    TOutputPreferences preferences;
    preferences.IndentChar = 9;
    preferences.EmptyCells.clear();
    return preferences;
}

bool IsName(std::string_view name) {
    return IsXmlName(Utf8ToUtf16(name));
}

// Carries every name the markup cannot hold in an attribute of its own, and each row's place:
// the markup puts a table's foot before its body, wherever its rows stand in the grid.
void CarryBadNames(TTableContent& content) {
    for (std::size_t r = 0; r < content.Rows.size(); ++r) {
        TTableRowContent& row = content.Rows[r];
        for (TTableCell& cell : row.Cells) {
            for (std::size_t k = 0; k < cell.Attributes.size(); ++k) {
                std::string& line = cell.Attributes[k];
                if (!IsName(AttributeLineName(line))) {
                    line = std::string(kAttributeCarrier) + std::to_string(k) + "=" + line;
                }
            }
        }
        if (row.Kind == TRowKind::rkBlock && !IsName(row.ElementName) && !row.Cells.empty()) {
            auto& lines = row.Cells.front().Attributes;
            lines.insert(lines.begin(), std::string(kElementCarrier) + "=" + row.ElementName);
            row.ElementName = "div";
        }
        // Covered cells are not written: the place rides on the first cell that is.
        for (TTableCell& cell : row.Cells) {
            if (cell.Cover == TCellCover::ccNone) {
                cell.Attributes.insert(cell.Attributes.begin(),
                                       std::string(kRowCarrier) + "=" + std::to_string(r));
                break;
            }
        }
    }
}

void PutBackNames(TTableContent& content) {
    // A row without its place (all its cells covered) stays behind the row read before it.
    std::vector<std::pair<double, std::size_t>> places;
    double place = -1;
    for (TTableRowContent& row : content.Rows) {
        place += 0.001;
        for (TTableCell& cell : row.Cells) {
            for (auto line = cell.Attributes.begin(); line != cell.Attributes.end();) {
                const std::string_view name = AttributeLineName(*line);
                const std::string_view value = AttributeLineValue(*line);
                long long at = 0;
                if (name == kRowCarrier &&
                    std::from_chars(value.data(), value.data() + value.size(), at).ec ==
                        std::errc()) {
                    place = static_cast<double>(at);
                    line = cell.Attributes.erase(line);
                    continue;
                }
                if (name == kElementCarrier && row.Kind == TRowKind::rkBlock) {
                    row.ElementName = std::string(value);
                    line = cell.Attributes.erase(line);
                    continue;
                }
                if (name.starts_with(kAttributeCarrier)) {
                    *line = std::string(value);
                }
                ++line;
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

}  // namespace

std::string RecoveryMarkup(const TTableDocument& document) {
    TTableContent content = document.Content();
    CarryBadNames(content);
    TTableDocument carrier;
    carrier.LoadContent(content);
    return TMarkupWriter().MarkupBytes(carrier, RecoveryPreferences());
}

TTableContent ReadRecoveryMarkup(std::string_view bytes) {
    // Written here, so read as it stands whatever its shape.
    TTableContent content =
        ReadMarkupTree(ParseMarkup(bytes).DocumentElement, {}, TMarkupOrigin::moOwn).Content;
    PutBackNames(content);
    return content;
}
