/*
 * Maps each export format to its settings word and file extension through one table.
 * ExportFormatName and ExportExtension index the table by the enumerator's value, and
 * ExportFormatFromName searches it for an exact, case-sensitive word, giving nullopt when none
 * matches.
 */
#include "ExportFormat.h"

#include <array>
#include <cstddef>

namespace {

struct TFormatWords {
    TExportFormat Format;
    std::string_view Name;
    std::string_view Extension;
};

// The rows must stay in the enumerators' order, because the enumerator value is used as the index.
constexpr std::array kFormats = {
    TFormatWords{TExportFormat::efHtml, "html", ".html"},
    TFormatWords{TExportFormat::efMarkdown, "markdown", ".md"},
    TFormatWords{TExportFormat::efLatex, "latex", ".tex"},
    TFormatWords{TExportFormat::efCsv, "csv", ".csv"},
    TFormatWords{TExportFormat::efTsv, "tsv", ".tsv"},
    TFormatWords{TExportFormat::efJson, "json", ".json"},
};

}  // namespace

std::string_view ExportFormatName(TExportFormat format) {
    return kFormats[static_cast<std::size_t>(format)].Name;
}

std::optional<TExportFormat> ExportFormatFromName(std::string_view name) {
    for (const TFormatWords& words : kFormats) {
        if (words.Name == name) {
            return words.Format;
        }
    }
    return std::nullopt;
}

std::string_view ExportExtension(TExportFormat format) {
    return kFormats[static_cast<std::size_t>(format)].Extension;
}
