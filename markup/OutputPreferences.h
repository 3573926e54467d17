#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

#include "CsvQuotes.h"
#include "ExportFormat.h"

// What a saved file holds around the tables: the body fragment to paste into a page, or a page
// of its own that a browser opens as it is.
enum class TMarkupDocument : std::uint8_t { mdFragment, mdXhtml, mdHtml };

// The markup language the tables are written in: XHTML 1.0, or the HTML standard in its
// XML syntax (foot last, the summary as details in the caption, no obsolete attributes).
enum class TOutputProfile : std::uint8_t { opXhtml1, opHtml };

// The output preferences the markup is built with, at their first-run values.
struct TOutputPreferences {
    // The codes of the indent character that stand for another one, as the settings store them.
    static constexpr std::uint8_t kIndentTab = 9;
    static constexpr std::uint8_t kIndentBlank = 13;

    std::uint8_t IndentChar = kIndentBlank;  // kIndentTab, kIndentBlank, or that character's code
    std::int32_t IndentWidth = 1;  // indent characters per level; 0 or less: no indentation
    std::string EmptyCells = " ";  // filler for table cells with empty text; empty: none
    bool BasicTable = false;       // no row-group elements
    bool HeadersIds = false;       // ids on header cells, headers on data cells of complex tables
    // Saving and the converter only: the output window and the clipboard take the fragment.
    TMarkupDocument Document = TMarkupDocument::mdFragment;
    // How other programs' data is read: the quotes of comma and tab text, and whether foreign
    // markup keeps its presentational attributes (style, align, office classes …).
    TCsvQuotes CsvQuotes = TCsvQuotes::cqClassic;
    bool KeepPresentation = false;
    TOutputProfile Profile = TOutputProfile::opXhtml1;
    // The format the output window, the clipboard, saving and the converter give; the choices of
    // the formats other than the markup.
    TExportFormat Format = TExportFormat::efHtml;
    TExportOptions Export;

    // A wider indent is a typo: 2,147,483,647 would make every output gigabytes long.
    static constexpr std::int32_t kMaxIndentWidth = 100;

    // width when it is at most kMaxIndentWidth; otherwise throws std::out_of_range with the
    // message the dialog and the converter show.
    static std::int32_t CheckedIndentWidth(std::int32_t width) {
        if (width > kMaxIndentWidth) {
            throw std::out_of_range("インデントの字数 " + std::to_string(width) +
                                    " は大きすぎます (" + std::to_string(kMaxIndentWidth) +
                                    " 以下にしてください)");
        }
        return width;
    }

    // Codes above 127 are taken as the Latin-1 character of that number.
    static char16_t IndentCharacter(std::uint8_t code) {
        switch (code) {
            case kIndentTab:
                return u'\t';
            case kIndentBlank:
                return u' ';
            default:
                return static_cast<char16_t>(code);
        }
    }

    // IndentWidth copies of the indent character, as the indented copy takes it.
    std::u16string IndentUnit() const {
        return IndentWidth > 0 ? std::u16string(static_cast<std::size_t>(IndentWidth),
                                                IndentCharacter(IndentChar))
                               : std::u16string();
    }

    bool operator==(const TOutputPreferences&) const = default;
};
