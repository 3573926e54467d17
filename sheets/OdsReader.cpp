/*
 * Reads an OpenDocument spreadsheet out of a zip archive into a TSheetGrid. The constructor
 * requires content.xml and takes the active table's name from settings.xml. ReadContent streams
 * content.xml once per call: with no grid it lists every table name, and with a grid it fills in
 * one table's cells, links, merges, hidden rows and columns and header rows. ReadNames keeps the
 * listing in mutable fields, so SheetNames and ActiveSheet share one pass. ReadCell turns one cell
 * element into its shown text and first link.
 */
#include "OdsReader.h"

#include <charconv>

#include "SheetErrors.h"
#include "SheetText.h"
#include "SheetXml.h"
#include "ZipArchive.h"

namespace {

// The string_view forms are compared with the namespace of a node; the const char* forms are
// passed to Attribute lookups.
constexpr std::string_view kTableNs = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr std::string_view kTextNs = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr const char* kTable = "urn:oasis:names:tc:opendocument:xmlns:table:1.0";
constexpr const char* kText = "urn:oasis:names:tc:opendocument:xmlns:text:1.0";
constexpr const char* kOffice = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr const char* kConfig = "urn:oasis:names:tc:opendocument:xmlns:config:1.0";
constexpr const char* kXlink = "http://www.w3.org/1999/xlink";

// A repeat or span count; 1 when missing or not a positive number.
long long Count(const std::string& text) {
    // On failure from_chars leaves value untouched, so it stays 1. The whole text must be digits:
    // "", "3x", "0" and "-2" all give 1, and "4" gives 4.
    long long value = 1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() && value > 0 ? value : 1;
}

bool Hidden(const TSheetXml& xml) {
    // Rows or columns that are collapsed or filtered out both count as hidden; any other
    // visibility, or none, shows them.
    const std::string visibility = xml.Attribute("visibility", kTable);
    return visibility == "collapse" || visibility == "filter";
}

// The shown text of a cell and the first link found in it; Href stays empty when there is none.
struct TOdsCell {
    std::string Text;
    std::string Href;
};

// The cell's shown text: its paragraphs, one line each, with their spaces, tabs, line breaks,
// links and spans; notes and drawings are no part of it.
TOdsCell ReadCell(TSheetXml& xml) {
    TOdsCell cell;
    // Used as the text when the cell has no paragraph: string-value first, then value, so a number
    // cell with no paragraph shows its raw value, e.g. "3.5".
    const std::string fallback = [&] {
        std::string value = xml.Attribute("string-value", kOffice);
        return value.empty() ? xml.Attribute("value", kOffice) : value;
    }();
    // An empty element has no children and no end node to wait for, so reading on would run into
    // the next cell.
    if (xml.IsEmpty()) {
        cell.Text = fallback;
        return cell;
    }
    // The end node at this depth closes the cell itself; end nodes deeper down only close
    // paragraphs or spans.
    const int depth = xml.Depth();
    int paragraphs = 0;
    // inParagraph counts the open p or h elements; text nodes are kept only inside one, so
    // whitespace between elements is dropped.
    int inParagraph = 0;
    while (xml.Next()) {
        const TSheetXml::TNode kind = xml.Kind();
        if (kind == TSheetXml::TNode::nkEnd) {
            if (xml.Depth() == depth) {
                break;
            }
            if (xml.Namespace() == kTextNs && (xml.Name() == "p" || xml.Name() == "h")) {
                --inParagraph;
            }
            continue;
        }
        if (kind == TSheetXml::TNode::nkText) {
            if (inParagraph > 0) {
                cell.Text += xml.Text();
            }
            continue;
        }
        if (kind != TSheetXml::TNode::nkStart) {
            continue;
        }
        const std::string_view name = xml.Name();
        if (xml.Namespace() != kTextNs) {
            xml.Skip();  // notes (office:annotation), drawings, anything else
            continue;
        }
        // Text elements not named below, such as spans, fall through, so their inner text is still
        // read in turn.
        if (name == "p" || name == "h") {
            // Each paragraph after the first starts on a new line: paragraphs "a" and "b" give
            // "a\nb".
            if (paragraphs++ > 0) {
                cell.Text += '\n';
            }
            // An empty paragraph has no end node to lower the count again, so only a non-empty one
            // raises it.
            if (!xml.IsEmpty()) {
                ++inParagraph;
            }
        } else if (name == "s") {
            // text:s stands for c spaces, or one when c is missing; the count is capped at 1000
            // spaces.
            cell.Text.append(
                static_cast<std::size_t>(std::min(Count(xml.Attribute("c", kText)), 1000LL)), ' ');
        } else if (name == "tab") {
            cell.Text += '\t';
        } else if (name == "line-break") {
            cell.Text += '\n';
        } else if (name == "a") {
            // Only the first link of a cell is kept; later links add only their text.
            if (cell.Href.empty()) {
                cell.Href = xml.Attribute("href", kXlink);
            }
        } else if (name == "note" || name == "soft-page-break" || name == "bookmark" ||
                   name == "bookmark-start" || name == "bookmark-end") {
            // The contents of these elements are not part of the shown text, so each is skipped
            // whole.
            xml.Skip();
        }
    }
    // A cell whose children held no paragraph also falls back to its value attributes.
    if (paragraphs == 0) {
        cell.Text = fallback;
    }
    return cell;
}

}  // namespace

// Only content.xml is required. When settings.xml is missing, FActiveName stays empty and the
// first table counts as active.
TOdsReader::TOdsReader(TZipArchive& zip, std::string name) : FZip(zip), FName(std::move(name)) {
    if (!FZip.Has("content.xml")) {
        throw ESheetError("ファイル " + FName +
                          " には content.xml がないため、表計算のファイルとして"
                          "読み込めません");
    }
    if (!FZip.Has("settings.xml")) {
        return;
    }
    const std::string settings = FZip.Read("settings.xml");
    TSheetXml xml(settings, "ファイル " + FName + " の settings.xml");
    // The first config-item named ActiveTable gives the name: its text nodes are joined up to its
    // own end node, and the scan stops there.
    while (xml.Next()) {
        if (xml.Kind() == TSheetXml::TNode::nkStart && xml.Name() == "config-item" &&
            xml.Attribute("name", kConfig) == "ActiveTable") {
            const int depth = xml.Depth();
            // IsEmpty is checked first because an empty config-item has no end node, and reading
            // on would gather text from past it.
            while (!xml.IsEmpty() && xml.Next() &&
                   !(xml.Kind() == TSheetXml::TNode::nkEnd && xml.Depth() == depth)) {
                if (xml.Kind() == TSheetXml::TNode::nkText) {
                    FActiveName += xml.Text();
                }
            }
            break;
        }
    }
}

// The listing pass runs at most once; later calls return the cached FNames and FActive.
void TOdsReader::ReadNames() const {
    if (FNamesRead) {
        return;
    }
    // wanted -1 with no grid lists the names only and fills no grid.
    ReadContent(-1, nullptr, nullptr);
    if (FNames.empty()) {
        throw ESheetError("ファイル " + FName + " には表のシートがありません");
    }
    // The loop does not stop at the first match, so when two tables share the active name the
    // later one is active. When none matches, FActive keeps 0.
    for (std::size_t k = 0; k < FNames.size(); ++k) {
        if (FNames[k] == FActiveName) {
            FActive = static_cast<int>(k);
        }
    }
    FNamesRead = true;
}

std::vector<std::string> TOdsReader::SheetNames() const {
    ReadNames();
    return FNames;
}

int TOdsReader::ActiveSheet() const {
    ReadNames();
    return FActive;
}

// An index past the last table leaves the grid empty, because ReadContent only reports that it
// found nothing.
TSheetGrid TOdsReader::ReadSheet(int index) {
    TSheetGrid grid;
    ReadContent(index, nullptr, &grid);
    return grid;
}

// With a known active name, the table is picked by name in the same pass that reads it, so
// content.xml is read once. With no name, wanted 0 reads the first table, as ActiveSheet would.
TSheetGrid TOdsReader::ReadActiveSheet() {
    TSheetGrid grid;
    if (ReadContent(0, FActiveName.empty() ? nullptr : &FActiveName, &grid)) {
        return grid;
    }
    return ReadSheet(ActiveSheet());  // a name that no table has: the names decide
}

// grid is only used once the wanted table has been entered, and listing never enters one, so a
// null grid is never dereferenced.
bool TOdsReader::ReadContent(int wanted, const std::string* wantedName, TSheetGrid* grid) const {
    const bool listing = !grid;
    // content.xml holds every table: it is read as it inflates, never held whole.
    const std::unique_ptr<TZipPartStream> part = FZip.Open("content.xml");
    TSheetXml xml(*part, "ファイル " + FName + " の content.xml");
    // tableIndex counts table elements from 0 in document order; found tells the caller whether
    // the wanted one came up.
    int tableIndex = -1;
    bool found = false;
    bool inside = false;
    // row and column are sheet positions, moved on by each row's and column's repeat count; held
    // is the number of cells already given to the grid, for the ceiling check.
    long long row = 0;
    long long column = 0;
    long long held = 0;
    // headerTop and headerCount give the header rows' first row and their count; they become the
    // frozen rows at the end.
    bool inHeaderRows = false;
    long long headerTop = 0;
    long long headerCount = 0;
    // One shown cell of the current row, with its column and spans, kept until the row ends so
    // that it can be written once for each repeat of the row.
    struct TRowCell {
        long long Col;
        TOdsCell Cell;
        long long SpanCols;
        long long SpanRows;
    };
    std::vector<TRowCell> cells;
    while (xml.Next()) {
        const TSheetXml::TNode kind = xml.Kind();
        // End nodes matter only inside the wanted table. Its end stops the reading, so the tables
        // after it are never parsed.
        if (kind == TSheetXml::TNode::nkEnd && inside && xml.Namespace() == kTableNs) {
            if (xml.Name() == "table") {
                break;
            }
            if (xml.Name() == "table-header-rows") {
                inHeaderRows = false;
            }
            continue;
        }
        if (kind != TSheetXml::TNode::nkStart || xml.Namespace() != kTableNs) {
            continue;
        }
        const std::string_view name = xml.Name();
        if (name == "table" && !inside) {
            ++tableIndex;
            const std::string tableName = xml.Attribute("name", kTable);
            if (listing) {
                FNames.push_back(tableName);
            }
            // When listing, each table is skipped after its name is taken. Otherwise a table that
            // does not match by name (when wantedName is given) or by index is skipped whole.
            if (listing || (wantedName ? tableName != *wantedName : tableIndex != wanted)) {
                xml.Skip();
                continue;
            }
            found = true;
            // An empty wanted table still counts as found, but there is nothing in it to read.
            inside = !xml.IsEmpty();
            continue;
        }
        if (!inside) {
            continue;
        }
        if (name == "table-header-rows") {
            // Rows read until the end node of table-header-rows add their repeat count to
            // headerCount.
            inHeaderRows = !xml.IsEmpty();
            headerTop = row;
        } else if (name == "table-column") {
            const long long repeat = Count(xml.Attribute("number-columns-repeated", kTable));
            if (Hidden(xml)) {
                // A hidden column at position 2 repeated 3 times hides columns 2 to 4.
                grid->HideCols(column, column + repeat - 1);
            }
            column += repeat;
        } else if (name == "table-row") {
            const long long repeat = Count(xml.Attribute("number-rows-repeated", kTable));
            const bool hidden = Hidden(xml);
            // cells is reused for each row and refilled from that row's cell elements.
            cells.clear();
            if (!xml.IsEmpty()) {
                const int depth = xml.Depth();
                long long col = 0;
                while (xml.Next()) {
                    if (xml.Kind() == TSheetXml::TNode::nkEnd && xml.Depth() == depth) {
                        break;
                    }
                    if (xml.Kind() != TSheetXml::TNode::nkStart) {
                        continue;
                    }
                    if (xml.Namespace() != kTableNs ||
                        (xml.Name() != "table-cell" && xml.Name() != "covered-table-cell")) {
                        xml.Skip();
                        continue;
                    }
                    // One cell element can stand for colRepeat columns in a row and can span
                    // several rows and columns.
                    const long long colRepeat =
                        Count(xml.Attribute("number-columns-repeated", kTable));
                    const long long spanCols =
                        Count(xml.Attribute("number-columns-spanned", kTable));
                    const long long spanRows = Count(xml.Attribute("number-rows-spanned", kTable));
                    TOdsCell cell = ReadCell(xml);
                    // A cell with no text, no link and no span only moves col on.
                    if (!cell.Text.empty() || !cell.Href.empty() || spanCols > 1 || spanRows > 1) {
                        // Cells that show something are held one by one, within the ceiling.
                        CheckHeldCells(held + static_cast<long long>(cells.size()) + colRepeat);
                        for (long long k = 0; k < colRepeat; ++k) {
                            cells.push_back({col + k, cell, spanCols, spanRows});
                        }
                    }
                    col += colRepeat;
                }
            }
            if (!cells.empty()) {
                // A row repeated n times puts its cells into the grid n times, so the ceiling is
                // checked before anything is added: 3 cells in a row repeated 1000 times count as
                // 3000.
                CheckHeldCells(held + static_cast<long long>(cells.size()) * repeat);
                held += static_cast<long long>(cells.size()) * repeat;
                for (long long r = row; r < row + repeat; ++r) {
                    for (const TRowCell& cell : cells) {
                        grid->AddCell(r, cell.Col, NormalizeLineBreaks(cell.Cell.Text));
                        if (!cell.Cell.Href.empty()) {
                            // A link that IsSafeLink rejects is only noted as left out. A link
                            // starting with # points inside the book and is noted with its target
                            // ("#Sheet2.A1" is noted as "Sheet2.A1"). Any other link is attached
                            // to the cell.
                            if (IsSafeLink(cell.Cell.Href)) {
                                if (cell.Cell.Href.starts_with('#')) {
                                    grid->LeaveOut("ブックの中の場所へのリンク（" +
                                                   cell.Cell.Href.substr(1) + "）");
                                } else {
                                    grid->AddLink(r, cell.Col, cell.Cell.Href);
                                }
                            } else {
                                grid->LeaveOut("スクリプトのリンク");
                            }
                        }
                        if (cell.SpanCols > 1 || cell.SpanRows > 1) {
                            // A cell spanning 2 rows and 3 columns at row 4, column 1 gives a
                            // merge over rows 4 to 5 and columns 1 to 3.
                            grid->AddMerge(
                                {r, cell.Col, r + cell.SpanRows - 1, cell.Col + cell.SpanCols - 1});
                        }
                    }
                }
            }
            if (hidden) {
                grid->HideRows(row, row + repeat - 1);
            }
            if (inHeaderRows) {
                headerCount += repeat;
            }
            row += repeat;
        }
    }
    // The header rows become the grid's frozen rows starting at headerTop, with no frozen columns.
    if (grid && headerCount > 0) {
        grid->SetFrozen(headerTop, headerCount, 0, 0);
    }
    return found;
}
