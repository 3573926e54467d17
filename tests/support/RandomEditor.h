/*
 * A seeded random editor for fuzz tests of TTableDocument. Each Step picks a column, a row and a
 * rectangle of up to three by three cells inside the grid, then a number from 0 to 18 that chooses
 * one command. It runs that command on the document and returns a short name, so a failing
 * sequence can be reported. All choices come from one mt19937, so a seed repeats its choices for
 * the same document states. Values include empty strings, span attribute names, negative and large
 * numbers, and names with spaces.
 */
#pragma once

#include <random>
#include <string>
#include <vector>

#include "CellProperties.h"
#include "RowRoles.h"
#include "TableDocument.h"

// Runs random commands of every kind on a document, with rectangles and values chosen to meet
// merges, spans typed by hand and names that are not XML names.
class TRandomEditor {
public:
    // The seed fixes the whole stream of choices.
    explicit TRandomEditor(unsigned seed) : FRandom(seed) {}

    // Runs one random command and returns its name.
    std::string Step(TTableDocument& doc) {
        const TGridData& grid = doc.Grid();
        // Column and row 0 are never chosen; ColCount and RowCount must each be at least 2 for
        // these ranges to be valid.
        const int col = Between(1, grid.ColCount() - 1);
        const int row = Between(1, grid.RowCount() - 1);
        const TGridRect rect = RandomRect(grid, col, row);
        // Delete row, merge and unmerge each own two of the nineteen numbers, so each runs about
        // twice as often as any other command.
        switch (Between(0, 18)) {
            case 0:
                Load(doc);
                return "load";
            case 1:
                doc.InsertRow(row);
                return "insert row";
            case 2:
                doc.InsertCol(col);
                return "insert column";
            case 3:
            case 4:
                doc.DeleteRow(row);
                return "delete row";
            case 5:
                doc.DeleteCol(col);
                return "delete column";
            case 6:
                doc.InsertCell(col, row);
                return "insert cell";
            case 7:
                doc.DeleteCell(col, row);
                return "delete cell";
            case 8:
                doc.ConcatCell(col, row);
                return "concat";
            case 9:
            case 10:
                doc.MergeCells(rect);
                return "merge";
            case 11:
            case 12:
                doc.UnmergeCells(col, row);
                return "unmerge";
            case 13:
                doc.SetCellsTh(rect, Between(0, 1) == 1);
                doc.SetCellsEm(rect, Between(0, 1) == 1);
                return "th and em";
            case 14:
                doc.SetCellsHref(rect, Pick({"", "a.html", "&?<>"}));
                return "href";
            case 15:
                doc.SetAttributeInCells(rect,
                                        Pick({"class", "ID", "rowspan", "colspan", "", "a b"}),
                                        Pick({"x", "", "2", "-1", "99999", "z9"}));
                return "set attribute";
            case 16:
                // Removes every attribute name found in the rectangle, then stores a title on the
                // single cell at col, row.
                doc.DeleteAttributesInCells(rect, AttributeNamesInCells(doc, rect));
                doc.StoreCellAttributes({col, row, col, row}, col, row, {"title=t"});
                return "delete attributes";
            case 17:
                // Applies a random thead rule over the rectangle's rows, then forces those rows to
                // thead.
                doc.ApplyTheadRule(rect.Top, rect.Bottom, Between(0, 1) == 1);
                doc.ApplyRowKind(rect.Top, rect.Bottom, TRowKind::rkThead);
                return "thead";
            default:
                // A kind from the six values 0–5, with a tag name that may be empty or not an XML
                // name.
                doc.ApplyRowKind(rect.Top, rect.Bottom, static_cast<TRowKind>(Between(0, 5)),
                                 Pick({"p", "div", "", "1x"}));
                return "row kind";
        }
    }

private:
    // Both ends are inclusive.
    int Between(int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(FRandom);
    }
    const char* Pick(std::initializer_list<const char*> choices) {
        // Indexes through begin() because std::initializer_list has no operator[].
        return choices.begin()[Between(0, static_cast<int>(choices.size()) - 1)];
    }
    TGridRect RandomRect(const TGridData& grid, int col, int row) {
        // Extends by 0–2 columns and rows, clamped to the last index, so the rectangle never
        // leaves the grid.
        const int otherCol = std::min(grid.ColCount() - 1, col + Between(0, 2));
        const int otherRow = std::min(grid.RowCount() - 1, row + Between(0, 2));
        return {col, row, otherCol, otherRow};
    }
    // Loads one to six comma-separated lines of one to five fields, each an empty field, plain
    // text, non-ASCII text or text with an ampersand.
    void Load(TTableDocument& doc) {
        std::vector<std::string> lines;
        const int rows = Between(1, 6);
        const int cols = Between(1, 5);
        for (int r = 0; r < rows; ++r) {
            std::string line;
            // The comma goes before every field but the first.
            for (int c = 0; c < cols; ++c) {
                line += (c ? "," : "") + std::string(Pick({"", "x", "東京", "a&b"}));
            }
            lines.push_back(line);
        }
        doc.LoadTableText(lines, TDelimiterKind::dkComma);
    }

    std::mt19937 FRandom;
};
