#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The format a table is written in: the markup, or one of the forms other programs read.
enum class TExportFormat : std::uint8_t { efHtml, efMarkdown, efLatex, efCsv, efTsv, efJson };

// How a Markdown pipe table, which has no spans, takes a table with spans: as the HTML table
// (Markdown keeps raw HTML), or with each span's text repeated in every slot it covers.
enum class TMarkdownSpans : std::uint8_t { msHtml, msFill };

// The choices of the formats besides the markup, at their first-run values.
struct TExportOptions {
    TMarkdownSpans MarkdownSpans = TMarkdownSpans::msHtml;
    bool LatexDocument = false;     // a whole document that compiles, not only the table float
    bool LatexBoldHeaders = false;  // th cells as \textbf
    bool CsvBom = false;            // a UTF-8 byte-order mark first, for spreadsheets that want one
    bool JsonNumbers = false;       // texts that are JSON numbers written as numbers

    bool operator==(const TExportOptions&) const = default;
};

// The word the converter and the settings use: "html", "markdown", "latex", "csv", "tsv",
// "json".
std::string_view ExportFormatName(TExportFormat format);
std::optional<TExportFormat> ExportFormatFromName(std::string_view name);
// The extension a saved file gets, with its dot: ".html" for the markup.
std::string_view ExportExtension(TExportFormat format);
