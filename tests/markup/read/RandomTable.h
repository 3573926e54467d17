/*
 * Builds seeded random table content, output preferences and cell merges for the markup read
 * tests. Every draw comes from the one generator seeded in the constructor, so each call advances
 * the shared state. Calling the same methods in the same order with the same seed replays the same
 * table. Write chains the steps: Preferences, then Content loaded into the document, then Merge on
 * the loaded grid, then the writer's markup. Changing the order or number of draws changes what a
 * seed produces.
 */
#pragma once

// Random tables of everything the program writes: texts, attributes, row kinds, merged cells,
// with random output preferences; the same seed gives the same table.
#include <cstdint>
#include <random>
#include <string>

#include "AttributeList.h"
#include "CellMerging.h"
#include "DomException.h"
#include "MarkupOutput.h"
#include "TableDocument.h"

class TRandomTable {
public:
    explicit TRandomTable(unsigned seed) : FRandom(seed) {}

    // N is deduced from the array or braced list passed, so each entry is equally likely; an entry
    // listed twice is twice as likely.
    template <class T, std::size_t N>
    const T& Pick(const T (&choices)[N]) {
        return choices[Below(N)];
    }
    // Uniform over 0 to n - 1 inclusive: Below(3) gives 0, 1 or 2.
    std::size_t Below(std::size_t n) {
        return std::uniform_int_distribution<std::size_t>(0, n - 1)(FRandom);
    }
    // Below(100) yields 0 to 99, so Chance(20) is true for 20 of the 100 outcomes.
    bool Chance(int percent) { return static_cast<int>(Below(100)) < percent; }

    // Only these four fields are drawn; every other preference keeps its default. IndentWidth is
    // 0, 1 or 2.
    TOutputPreferences Preferences() {
        TOutputPreferences preferences;
        preferences.IndentChar = Pick({std::uint8_t{9}, std::uint8_t{13}, std::uint8_t{32}});
        preferences.IndentWidth = static_cast<std::int32_t>(Below(3));
        preferences.EmptyCells = Pick({" ", "", "-", "&nbsp;"});
        preferences.BasicTable = Chance(30);
        return preferences;
    }

    std::string Text() {
        // Of the 29 entries, the empty text appears twice, so it is drawn about twice as often as
        // any other.
        static const char* const kTexts[] = {"",    "",       "a",       " ",     "表の見出し",
                                             "x y", "<&>\"'", "\t",      "a\nb",  "c\r\nd",
                                             "→",   "↓",      "  pad  ", "1,000", "-",
                                             "😀",   "\r",     "&nbsp;",  "a]]>b", "c\x01",
                                             // line breaks, written as line break elements
                                             "\n", "x\n", "\n\ny\n", " a \n b ", "<br />\n",
                                             // texts that only mention an encoding
                                             "charset=sjis", "表 charset=windows-1252",
                                             "<meta charset=\"shift_jis\">", "encoding=\"sjis\""};
        return Pick(kTexts);
    }

    TTableCell Cell() {
        static const char* const kNames[] = {"class", "Title", "data-x", "lang",
                                             "style", "title", "scope",  "abbr"};
        static const char* const kValues[] = {"",       "v",      "a b",   "t\tab", "l\nf",
                                              "q\"&<>", "c\r\nr", " lead", "値",    "\x1F"};
        // Th is set in about 30% of cells, Em and Href in about 20%. The loop adds 0, 1 or 2
        // name=value attributes, picked independently, so one cell may get the same name twice.
        TTableCell cell;
        cell.Th = Chance(30);
        cell.Em = Chance(20);
        cell.SetHref(Chance(20) ? Pick({"x.html", "a&b?c=1", "#top"}) : "");
        for (std::size_t k = Below(3); k > 0; --k) {
            cell.EditAttributes().push_back(std::string(Pick(kNames)) + "=" + Pick(kValues));
        }
        return cell;
    }

    TTableContent Content() {
        // kTbody fills three of the eight slots, so about 3 in 8 rows are body rows.
        static const TRowKind kKinds[] = {
            TRowKind::rkSummary, TRowKind::rkCaption, TRowKind::rkThead, TRowKind::rkTfoot,
            TRowKind::rkTbody,   TRowKind::rkTbody,   TRowKind::rkTbody, TRowKind::rkBlock};
        TTableContent content;
        content.ColCount = static_cast<int>(1 + Below(4));
        // 1 to 9 rows, each with exactly ColCount texts and cells, keeping Texts and Cells the
        // same length.
        for (std::size_t r = 1 + Below(9); r > 0; --r) {
            TTableRowContent& row = content.Rows.emplace_back();
            row.Kind = Pick(kKinds);
            row.ElementName = Pick({"p", "h2", "div", "myBlock", "hr", "x-note"});
            for (int c = 0; c < content.ColCount; ++c) {
                row.Texts.push_back(Text());
                row.Cells.push_back(Cell());
            }
        }
        return content;
    }

    // Merges a few rectangles as the user does: never over cells already merged, and rows
    // spanned only within one run of the same group kind.
    void Merge(TTableDocument& doc) {
        const TGridData& grid = doc.Grid();
        for (std::size_t k = Below(4); k > 0; --k) {
            // Grid coordinates here start at 1 while Model rows start at 0, hence the - 1 on
            // lookups. With ColCount 4, left is 1 to 3, and for left 2, right is 2 or 3.
            const int left = 1 + static_cast<int>(Below(grid.ColCount() - 1));
            const int top = 1 + static_cast<int>(Below(grid.RowCount() - 1));
            const int right = left + static_cast<int>(Below(grid.ColCount() - left));
            int bottom = top + static_cast<int>(Below(3));
            const TRowKind kind = doc.Model().Row(top - 1).Kind;
            // The range test relies on the enum's order. Only group rows may span further; bottom
            // is cut back at the first row past the grid or of another kind. For example, with top
            // 2 in a body, a draw of 2 and a foot at grid row 4, bottom ends at 3.
            const bool group = kind >= TRowKind::rkThead && kind <= TRowKind::rkTbody;
            for (int r = top + 1; r <= bottom; ++r) {
                if (!group || r >= grid.RowCount() || doc.Model().Row(r - 1).Kind != kind) {
                    bottom = r - 1;
                    break;
                }
            }
            if (Free(doc, {left, top, right, bottom})) {
                doc.MergeCells({left, top, right, bottom});
            }
        }
    }

    // A random table of its own and its output into document: preferences and the markup
    // written; false for one the writer refuses (a name no markup can hold).
    bool Write(TMarkupWriter& writer, TTableDocument& document, TOutputPreferences& preferences,
               std::string& markup) {
        // Preferences are drawn before Content, and Merge runs after loading, so the draws follow
        // a fixed order. On false, document and preferences are already set but markup is
        // untouched.
        preferences = Preferences();
        document.LoadContent(Content());
        Merge(document);
        try {
            markup = writer.MarkupBytes(document, preferences);
        } catch (const EdomException&) {
            return false;
        }
        return true;
    }

private:
    // Refuses any rectangle touching a covered cell or a cell whose attributes already carry
    // colspan or rowspan, so merges never overlap.
    static bool Free(const TTableDocument& doc, const TGridRect& rect) {
        for (int r = rect.Top; r <= rect.Bottom; ++r) {
            for (int c = rect.Left; c <= rect.Right; ++c) {
                const TTableCell& cell = doc.Model().Cell(r - 1, c - 1);
                if (cell.Cover != TCellCover::ccNone ||
                    FindAttribute(cell.Attributes(), "colspan") >= 0 ||
                    FindAttribute(cell.Attributes(), "rowspan") >= 0) {
                    return false;
                }
            }
        }
        return true;
    }

    std::mt19937 FRandom;
};
