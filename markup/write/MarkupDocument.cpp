/*
 * Builds the text that turns the table markup into a whole page: the title, the head written for
 * the XHTML, HTML or fragment document kind, and the closing tag. The title with a table comes
 * from the first caption row whose trimmed text is not empty; otherwise it falls back to the
 * file-name form. DocumentStart escapes the title and indents each head line by the preference's
 * indent unit, converted to UTF-8. The fragment gets empty text at both ends.
 */
#include "MarkupDocument.h"

#include "TableDocument.h"
#include "TableLayout.h"

namespace {

constexpr std::string_view kUntitled = "表";

std::string BaseName(std::string_view path) {
    // Example: "dir/a.b.csv" keeps "a.b.csv" after the last slash, and the last dot cuts it to
    // "a.b"; ".csv" keeps its whole name.
    const std::size_t slash = path.rfind('/');
    std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    // A leading dot is part of a hidden file's name, not an extension.
    if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos && dot > 0) {
        name = name.substr(0, dot);
    }
    return std::string(name);
}

// Text for an element's content: the markup characters escaped, a line end or tab (a title is
// one line) a blank, and every other control character U+FFFD, as the caption the title comes
// from writes it: the page's title and its caption read back alike.
std::string ElementText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                if (c == '\t' || c == '\n' || c == '\r') {
                    out += ' ';
                } else if (static_cast<unsigned char>(c) < 0x20) {
                    out += "\xEF\xBF\xBD";
                } else {
                    out += c;
                }
        }
    }
    return out;
}

std::string IndentUnitUtf8(const TOutputPreferences& preferences) {
    std::string unit;
    for (const char16_t c : preferences.IndentUnit()) {
        // The indent character is a code below 256: one or two UTF-8 bytes.
        if (c < 0x80) {
            unit += static_cast<char>(c);
        } else {
            // Example: U+00A0 gives 0xC0|2 = C2 and 0x80|0x20 = A0.
            unit += static_cast<char>(0xC0 | (c >> 6));
            unit += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return unit;
}

}  // namespace

std::string DocumentTitle(std::string_view fileName) {
    std::string name = BaseName(fileName);
    return name.empty() ? std::string(kUntitled) : name;
}

std::string DocumentTitle(const TTableDocument& table, std::string_view fileName) {
    const TGridData& grid = table.Grid();
    const std::vector<TTableRow*>& rows = table.Model().RowList();
    // Grid row r holds model row r-1, since grid row 0 is no table row; the loop stops at
    // whichever of the two runs out first.
    for (int r = 1; r < grid.RowCount() && static_cast<std::size_t>(r - 1) < rows.size(); ++r) {
        if (rows[static_cast<std::size_t>(r - 1)]->Kind != TRowKind::rkCaption) {
            continue;
        }
        // A caption row whose text trims to nothing does not end the search; the next caption row
        // is tried.
        if (std::string caption(
                TrimControls(JoinRowTexts(GridRowContent(grid, table.Model(), r).Texts)));
            !caption.empty()) {
            return caption;
        }
    }
    return DocumentTitle(fileName);
}

std::string DocumentStart(const TOutputPreferences& preferences, std::string_view title) {
    const std::string unit = IndentUnitUtf8(preferences);
    const std::string titleLine = unit + "<title>" + ElementText(title) + "</title>\n";
    switch (preferences.Document) {
        case TMarkupDocument::mdXhtml:
            // Only XHTML opens with the XML declaration; the Basic DTD's html tag carries xml:lang
            // alone, the Strict one adds lang.
            return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n") +
                   (preferences.BasicTable
                        ? "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML Basic 1.0//EN\" "
                          "\"http://www.w3.org/TR/xhtml-basic/xhtml-basic10.dtd\">\n"
                          "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"ja\">\n"
                        : "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Strict//EN\" "
                          "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-strict.dtd\">\n"
                          "<html xmlns=\"http://www.w3.org/1999/xhtml\" xml:lang=\"ja\" "
                          "lang=\"ja\">\n") +
                   "<head>\n" + unit +
                   "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=UTF-8\" />\n" +
                   titleLine + "</head>\n";
        case TMarkupDocument::mdHtml:
            return "<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n" + unit +
                   "<meta charset=\"UTF-8\" />\n" + titleLine + "</head>\n";
        // The fragment, and any kind not listed, gets no head at all.
        case TMarkupDocument::mdFragment:
            break;
    }
    return {};
}

std::string DocumentEnd(const TOutputPreferences& preferences) {
    // Paired with DocumentStart: every kind that writes a head also needs the closing html tag.
    return preferences.Document == TMarkupDocument::mdFragment ? std::string() : "</html>\n";
}
