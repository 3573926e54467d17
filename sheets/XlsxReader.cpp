/*
 * Reads an .xlsx book from its zip package. The constructor follows the root relationships to the
 * workbook part, lists its worksheets, and notes the date system and active tab, then reads shared
 * strings and styles through the workbook's own relationships. ReadSheet streams one sheet part
 * into a TSheetGrid: frozen panes, hidden rows and columns, cell values turned into shown text
 * through number formats, merges, outside links and table parts. SheetSize first tries the
 * dimension recorded before the cells and reads the whole sheet only when that says nothing.
 * Formats are built from style indexes lazily and cached in FFormats.
 */
#include "XlsxReader.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "Errors.h"
#include "SheetErrors.h"
#include "SheetText.h"
#include "SheetXml.h"
#include "TableModel.h"
#include "ZipArchive.h"

namespace {

// A relationship id may use either of these two namespaces; RelationId takes the first one
// present.
constexpr const char* kRelationNs[] = {
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships",
    "http://purl.oclc.org/ooxml/officeDocument/relationships"};

// Shared strings beyond what any sheet within the ceiling could show are refused early.
constexpr std::size_t kMaxSharedStrings = TTableModel::kCellCeiling;
// The sum of all shared strings' byte lengths may not pass this.
constexpr std::size_t kMaxSharedBytes = 512ull * 1024 * 1024;

struct TRelation {
    std::string Target;  // a part name, or the address of an outside target
    std::string Type;
    bool External = false;
};

std::string RelationId(const TSheetXml& xml) {
    for (const char* ns : kRelationNs) {
        if (std::string id = xml.Attribute("id", ns); !id.empty()) {
            return id;
        }
    }
    return {};
}

std::string Folder(const std::string& part) {
    const std::size_t slash = part.rfind('/');
    return slash == std::string::npos ? std::string() : part.substr(0, slash + 1);
}

// A relationship's target as a part name: relative to the source's folder, or from the root
// when it starts with "/"; ".." steps never leave the archive.
std::string ResolvePart(const std::string& source, const std::string& target) {
    // For example, source "xl/workbook.xml" with target "worksheets/sheet1.xml" gives
    // "xl/worksheets/sheet1.xml", and "../../../a.xml" gives "a.xml", since ".." on an empty list
    // is dropped.
    std::string path = target.starts_with('/') ? target.substr(1) : Folder(source) + target;
    std::vector<std::string> parts;
    std::size_t start = 0;
    // Using <= means the piece after the last slash is handled too; an empty path runs once with
    // an empty piece.
    while (start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        const std::string piece = path.substr(start, slash - start);
        if (piece == "..") {
            if (!parts.empty()) {
                parts.pop_back();
            }
        } else if (!piece.empty() && piece != ".") {
            parts.push_back(piece);
        }
        start = slash + 1;
    }
    std::string resolved;
    for (const std::string& piece : parts) {
        resolved += (resolved.empty() ? "" : "/") + piece;
    }
    return resolved;
}

std::string RelsPart(const std::string& part) {
    // For example, "xl/workbook.xml" becomes "xl/_rels/workbook.xml.rels", and the empty part ""
    // becomes "_rels/.rels", the package's root relationships.
    return Folder(part) + "_rels/" + part.substr(Folder(part).size()) + ".rels";
}

std::map<std::string, TRelation> ReadRelations(TZipArchive& zip, const std::string& book,
                                               const std::string& part) {
    std::map<std::string, TRelation> relations;
    const std::string rels = RelsPart(part);
    if (!zip.Has(rels)) {
        // A part without a relationships part simply has no relations.
        return relations;
    }
    const std::string bytes = zip.Read(rels);
    TSheetXml xml(bytes, "ファイル " + book + " の " + rels);
    while (xml.Next()) {
        if (xml.Kind() == TSheetXml::TNode::nkStart && xml.Name() == "Relationship") {
            TRelation relation;
            relation.Type = xml.Attribute("Type");
            relation.External = xml.Attribute("TargetMode") == "External";
            const std::string target = xml.Attribute("Target");
            relation.Target = relation.External ? target : ResolvePart(part, target);
            // When an Id repeats, the later relationship replaces the earlier one.
            relations[xml.Attribute("Id")] = std::move(relation);
        }
    }
    return relations;
}

bool TypeEndsWith(const TRelation& relation, std::string_view tail) {
    return relation.Type.ends_with(tail);
}

bool IsTrue(const std::string& value) {
    return value == "1" || value == "true";
}

long long ParseCount(std::string_view text, long long fallback = 0) {
    long long value = fallback;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number. "12" gives 12, while "", "12a" and " 12" give fallback.
    return error == std::errc() && end == text.data() + text.size() ? value : fallback;
}

// "B12" → row 11, column 1 (from 0); false for anything else.
bool ParseCellRef(std::string_view ref, long long& row, long long& col) {
    std::size_t i = 0;
    long long c = 0;
    while (i < ref.size() && ref[i] == '$') {
        ++i;
    }
    const std::size_t lettersFrom = i;
    while (i < ref.size() &&
           ((ref[i] >= 'A' && ref[i] <= 'Z') || (ref[i] >= 'a' && ref[i] <= 'z'))) {
        // Letters count in base 26 with A as 1, so "AB" gives 1*26+2 = 28, which is column 27. OR
        // with 0x20 makes an ASCII capital lowercase.
        c = c * 26 + ((ref[i] | 0x20) - 'a' + 1);
        // 16384 is the last column, XFD. Stopping inside the loop also keeps a long run of letters
        // from overflowing.
        if (c > 16384) {
            return false;
        }
        ++i;
    }
    if (i == lettersFrom) {
        return false;
    }
    if (i < ref.size() && ref[i] == '$') {
        ++i;
    }
    long long r = 0;
    const auto [end, error] = std::from_chars(ref.data() + i, ref.data() + ref.size(), r);
    // The row number must follow the letters and end the reference, within 1 to 1048576. "B0" and
    // "B12x" are refused.
    if (error != std::errc() || end != ref.data() + ref.size() || r < 1 || r > 1048576) {
        return false;
    }
    row = r - 1;
    col = c - 1;
    return true;
}

bool ParseRange(std::string_view ref, TSheetRange& range) {
    const std::size_t colon = ref.find(':');
    if (colon == std::string_view::npos) {
        if (!ParseCellRef(ref, range.Top, range.Left)) {
            return false;
        }
        range.Bottom = range.Top;
        range.Right = range.Left;
        return true;
    }
    if (!ParseCellRef(ref.substr(0, colon), range.Top, range.Left) ||
        !ParseCellRef(ref.substr(colon + 1), range.Bottom, range.Right)) {
        return false;
    }
    // Corners given in reverse are put in order, so "B2:A1" gives Top 0, Left 0, Bottom 1, Right
    // 1.
    if (range.Top > range.Bottom) {
        std::swap(range.Top, range.Bottom);
    }
    if (range.Left > range.Right) {
        std::swap(range.Left, range.Right);
    }
    return true;
}

// The text of a string item (<si>, <is>): its runs joined, phonetic guides (rPh) left out.
std::string StringItem(TSheetXml& xml) {
    std::string text;
    if (xml.IsEmpty()) {
        return text;
    }
    const int depth = xml.Depth();
    // Counts the open non-empty <t> elements; text is kept only inside them, so whitespace between
    // runs is not added.
    int inText = 0;
    while (xml.Next()) {
        switch (xml.Kind()) {
            case TSheetXml::TNode::nkStart:
                if (xml.Name() == "rPh" || xml.Name() == "phoneticPr") {
                    // Skipping the whole rPh also drops the <t> inside it, which holds the
                    // phonetic reading.
                    xml.Skip();
                } else if (xml.Name() == "t" && !xml.IsEmpty()) {
                    ++inText;
                }
                break;
            case TSheetXml::TNode::nkEnd:
                if (xml.Depth() == depth) {
                    // Escapes are decoded once, over the joined runs.
                    return DecodeOfficeEscapes(text);
                }
                if (xml.Name() == "t") {
                    --inText;
                }
                break;
            case TSheetXml::TNode::nkText:
                if (inText > 0) {
                    text += xml.Text();
                }
                break;
            default:
                break;
        }
    }
    return DecodeOfficeEscapes(text);
}

// The text of the element the reader stands on, to its end.
std::string ElementText(TSheetXml& xml) {
    std::string text;
    if (xml.IsEmpty()) {
        return text;
    }
    const int depth = xml.Depth();
    while (xml.Next()) {
        if (xml.Kind() == TSheetXml::TNode::nkText) {
            text += xml.Text();
        } else if (xml.Kind() == TSheetXml::TNode::nkEnd && xml.Depth() == depth) {
            break;
        }
    }
    return text;
}

}  // namespace

TXlsxReader::TXlsxReader(TZipArchive& zip, std::string name) : FZip(zip), FName(std::move(name)) {
    ReadWorkbook();
}

TXlsxReader::~TXlsxReader() = default;

std::vector<std::string> TXlsxReader::SheetNames() const {
    std::vector<std::string> names;
    for (const TSheet& sheet : FSheets) {
        names.push_back(sheet.Name);
    }
    return names;
}

void TXlsxReader::ReadWorkbook() {
    // Used when the root relationships name no internal officeDocument target; when several do,
    // the last one in Id order wins.
    std::string workbook = "xl/workbook.xml";
    for (const auto& [id, relation] : ReadRelations(FZip, FName, "")) {
        if (TypeEndsWith(relation, "/officeDocument") && !relation.External) {
            workbook = relation.Target;
        }
    }
    const std::map<std::string, TRelation> relations = ReadRelations(FZip, FName, workbook);
    const std::string bytes = FZip.Read(workbook);
    TSheetXml xml(bytes, "ファイル " + FName + " の " + workbook);
    int activeTab = 0;
    int sheetIndex = 0;
    while (xml.Next()) {
        if (xml.Kind() != TSheetXml::TNode::nkStart) {
            continue;
        }
        const std::string_view name = xml.Name();
        if (name == "workbookPr") {
            FDates = IsTrue(xml.Attribute("date1904")) ? TDateSystem::ds1904 : TDateSystem::ds1900;
        } else if (name == "workbookView") {
            // activeTab counts every <sheet> element, chart sheets included, while FSheets holds
            // worksheets only. sheetIndex maps the tab to its place in FSheets. When the active
            // tab is not a worksheet, FActive is not set here.
            activeTab = static_cast<int>(ParseCount(xml.Attribute("activeTab")));
        } else if (name == "sheet") {
            const auto relation = relations.find(RelationId(xml));
            // Chart sheets and dialog sheets hold no cells: they are not offered.
            if (relation != relations.end() && TypeEndsWith(relation->second, "/worksheet")) {
                if (sheetIndex == activeTab) {
                    FActive = static_cast<int>(FSheets.size());
                }
                FSheets.push_back({xml.Attribute("name"), relation->second.Target});
            }
            ++sheetIndex;
        }
    }
    if (FSheets.empty()) {
        throw ESheetError("ファイル " + FName + " には表のシートがありません");
    }
    // Read only after the sheet list is known, so a book without worksheets fails before these
    // parts are read.
    for (const auto& [id, relation] : relations) {
        if (TypeEndsWith(relation, "/sharedStrings") && FZip.Has(relation.Target)) {
            ReadSharedStrings(relation.Target);
        } else if (TypeEndsWith(relation, "/styles") && FZip.Has(relation.Target)) {
            ReadStyles(relation.Target);
        }
    }
}

void TXlsxReader::ReadSharedStrings(const std::string& part) {
    const std::unique_ptr<TZipPartStream> stream = FZip.Open(part);
    TSheetXml xml(*stream, "ファイル " + FName + " の " + part);
    std::size_t total = 0;
    while (xml.Next()) {
        if (xml.Kind() != TSheetXml::TNode::nkStart) {
            continue;
        }
        if (xml.Name() == "sst") {
            // The declared count only reserves, and only while it is believable.
            const long long count = ParseCount(xml.Attribute("uniqueCount"));
            if (count > 0 && count <= 1'000'000) {
                FShared.reserve(static_cast<std::size_t>(count));
            }
        } else if (xml.Name() == "si") {
            // Checked before the push, so at most kMaxSharedStrings are held. The byte total is
            // checked after each string is added.
            if (FShared.size() >= kMaxSharedStrings) {
                throw ESheetLimit("ファイル " + FName +
                                  " の共有文字列が多すぎるため読み込みません");
            }
            FShared.push_back(StringItem(xml));
            total += FShared.back().size();
            if (total > kMaxSharedBytes) {
                throw ESheetLimit("ファイル " + FName +
                                  " の共有文字列が長すぎるため読み込みません");
            }
        }
    }
}

void TXlsxReader::ReadStyles(const std::string& part) {
    const std::string bytes = FZip.Read(part);
    TSheetXml xml(bytes, "ファイル " + FName + " の " + part);
    bool inCellXfs = false;
    while (xml.Next()) {
        // Handled before the start-node filter below, because only the end node of cellXfs ends
        // its xf list.
        if (xml.Kind() == TSheetXml::TNode::nkEnd && xml.Name() == "cellXfs") {
            inCellXfs = false;
        }
        if (xml.Kind() != TSheetXml::TNode::nkStart) {
            continue;
        }
        if (xml.Name() == "numFmt") {
            FCustomFormats.emplace_back(static_cast<int>(ParseCount(xml.Attribute("numFmtId"), -1)),
                                        xml.Attribute("formatCode"));
        } else if (xml.Name() == "cellXfs") {
            // Only xf elements inside cellXfs are cell styles. A cell's s attribute indexes them
            // in order, so the xf in cellStyleXfs are ignored.
            inCellXfs = !xml.IsEmpty();
        } else if (xml.Name() == "xf" && inCellXfs) {
            FStyleFormats.push_back(static_cast<int>(ParseCount(xml.Attribute("numFmtId"))));
        }
    }
    // One empty slot per style; Format fills each one the first time it is asked for.
    FFormats.resize(FStyleFormats.size());
}

const TNumberFormat& TXlsxReader::Format(std::size_t style) {
    // A cell whose style index is past the styles read, including a book without a styles part, is
    // shown in the General format.
    if (style >= FStyleFormats.size()) {
        return FGeneral;
    }
    if (!FFormats[style]) {
        const int id = FStyleFormats[style];
        std::string code;
        // A custom format with the same id overrides the built-in code; when several share an id,
        // the first one read is used.
        const auto custom = std::find_if(FCustomFormats.begin(), FCustomFormats.end(),
                                         [&](const auto& format) { return format.first == id; });
        if (custom != FCustomFormats.end()) {
            code = custom->second;
        } else {
            code = std::string(TNumberFormat::BuiltInCode(id));
            if (code.empty()) {
                // An id that is neither custom nor built in gets a placeholder code that names the
                // id.
                code = "[書式番号 " + std::to_string(id) + "]";
            }
        }
        FFormats[style] = std::make_unique<TNumberFormat>(std::move(code));
    }
    return *FFormats[style];
}

std::string TXlsxReader::NumberText(double value, std::size_t style, TSheetGrid& grid) {
    const TNumberFormat& format = Format(style);
    if (std::optional<std::string> text = format.Number(value, FDates)) {
        return std::move(*text);
    }
    // Number returning nothing means the format could not be applied. The sheet's left-out note
    // records its code, and the value is shown in General instead.
    grid.LeaveOut("適用できない表示形式「" + format.Code() +
                  "」（その値は標準の形式で表示しました）");
    return GeneralNumber(value);
}

std::pair<long long, long long> TXlsxReader::SheetSize(int index) {
    const TSheet& sheet = FSheets.at(static_cast<std::size_t>(index));
    {
        // The dimension stands before the cells: only the sheet's start is read for it.
        const std::unique_ptr<TZipPartStream> part = FZip.Open(sheet.Part);
        TSheetXml xml(*part, "ファイル " + FName + " の " + sheet.Part);
        while (xml.Next()) {
            if (xml.Kind() != TSheetXml::TNode::nkStart) {
                continue;
            }
            if (xml.Name() == "sheetData") {
                break;
            }
            TSheetRange range;
            if (xml.Name() == "dimension" && ParseRange(xml.Attribute("ref"), range)) {
                // "A1" alone is what writers record for an empty sheet as well.
                if (range.Bottom > 0 || range.Right > 0) {
                    // For example, "A1:C10" gives Top 0, Left 0, Bottom 9, Right 2, which is (10,
                    // 3).
                    return {range.Bottom - range.Top + 1, range.Right - range.Left + 1};
                }
                break;
            }
        }
    }
    // No usable dimension was found before sheetData, so the sheet is read in full and its grid
    // measured.
    return ReadSheet(index).ShownSize();
}

TSheetGrid TXlsxReader::ReadSheet(int index) {
    const TSheet& sheet = FSheets.at(static_cast<std::size_t>(index));
    const std::map<std::string, TRelation> relations = ReadRelations(FZip, FName, sheet.Part);
    // The sheet is the largest part: it is read as it inflates, never held whole.
    const std::unique_ptr<TZipPartStream> part = FZip.Open(sheet.Part);
    TSheetGrid grid;
    TSheetXml xml(*part, "ファイル " + FName + " の " + sheet.Part);
    long long row = -1;
    long long col = -1;
    long long held = 0;
    bool firstView = true;
    long long viewTop = 0;
    long long viewLeft = 0;
    std::vector<std::string> tableParts;
    while (xml.Next()) {
        if (xml.Kind() != TSheetXml::TNode::nkStart) {
            continue;
        }
        const std::string_view name = xml.Name();
        if (name == "sheetView") {
            // Only the first view counts. Skip also passes over its pane, so a later view's pane
            // never sets frozen rows.
            if (!firstView) {
                xml.Skip();
                continue;
            }
            firstView = false;
            long long r = 0;
            long long c = 0;
            if (ParseCellRef(xml.Attribute("topLeftCell"), r, c)) {
                viewTop = r;
                viewLeft = c;
            }
        } else if (name == "pane") {
            const std::string state = xml.Attribute("state");
            if (state == "frozen" || state == "frozenSplit") {
                // The frozen rows and columns start at the first view's top-left cell, or at A1
                // when it has none.
                grid.SetFrozen(viewTop, ParseCount(xml.Attribute("ySplit")), viewLeft,
                               ParseCount(xml.Attribute("xSplit")));
            }
        } else if (name == "col") {
            if (IsTrue(xml.Attribute("hidden"))) {
                // min and max count columns from 1 and default to 1, so a <col> with neither hides
                // column 0.
                grid.HideCols(ParseCount(xml.Attribute("min"), 1) - 1,
                              ParseCount(xml.Attribute("max"), 1) - 1);
            }
        } else if (name == "row") {
            // r counts from 1. When it is missing or unreadable, the fallback row + 2 makes the
            // next row: from the initial -1 it gives row 0.
            row = ParseCount(xml.AttributeView("r"), row + 2) - 1;
            // Resetting col lets the row's first cell without a reference land in column 0.
            col = -1;
            if (IsTrue(std::string(xml.AttributeView("hidden")))) {
                grid.HideRows(row, row);
            }
        } else if (name == "c") {
            long long r = row;
            // ParseCellRef writes nothing on failure, so r keeps the current row and the cell goes
            // to the column after the previous one.
            if (!ParseCellRef(xml.AttributeView("r"), r, col)) {
                ++col;
            }
            row = r;
            // Type and style are taken as views before the child loop moves the reader, which
            // would end those views. The type is copied into a string because it is needed after
            // the loop.
            const std::string type(xml.AttributeView("t"));
            const auto style = static_cast<std::size_t>(ParseCount(xml.AttributeView("s")));
            if (xml.IsEmpty()) {
                continue;
            }
            std::string value;
            bool hasValue = false;
            std::string inlineText;
            bool hasInline = false;
            const int depth = xml.Depth();
            while (xml.Next()) {
                if (xml.Kind() == TSheetXml::TNode::nkEnd && xml.Depth() == depth) {
                    break;
                }
                if (xml.Kind() != TSheetXml::TNode::nkStart) {
                    continue;
                }
                if (xml.Name() == "v") {
                    value = ElementText(xml);
                    hasValue = true;
                } else if (xml.Name() == "is") {
                    inlineText = StringItem(xml);
                    hasInline = true;
                } else {
                    xml.Skip();  // the formula: its cached value is what is shown
                }
            }
            std::string text;
            // An inline string is used for an inlineStr cell, or for a cell with an <is> but no
            // <v>. Any other cell without <v> shows nothing.
            if (type == "inlineStr" || (hasInline && !hasValue)) {
                text = Format(style).Text(inlineText);
            } else if (!hasValue) {
                continue;
            } else if (type == "s") {
                const long long k = ParseCount(value, -1);
                // An index outside the shared strings read stops the whole sheet rather than
                // showing an empty cell.
                if (k < 0 || static_cast<std::size_t>(k) >= FShared.size()) {
                    throw ESheetError("ファイル " + FName + " の " + sheet.Part +
                                      " が存在しない共有文字列を指しているため読み込めません");
                }
                text = Format(style).Text(FShared[static_cast<std::size_t>(k)]);
            } else if (type == "str") {
                text = Format(style).Text(DecodeOfficeEscapes(value));
            } else if (type == "b") {
                text = value == "1" || value == "true" ? "TRUE" : "FALSE";
            } else if (type == "e" || type == "d") {
                text = value;
            } else {
                double number = 0;
                const auto [end, error] =
                    std::from_chars(value.data(), value.data() + value.size(), number);
                // The value must parse whole as a double to be formatted; otherwise it is shown
                // exactly as written.
                text = error == std::errc() && end == value.data() + value.size()
                           ? NumberText(number, style, grid)
                           : value;
            }
            if (!text.empty()) {
                // Only cells with text count toward the limit, and the count is checked before the
                // cell is stored.
                CheckHeldCells(++held);
                grid.AddCell(row, col, NormalizeLineBreaks(std::move(text)));
            }
        } else if (name == "mergeCell") {
            TSheetRange range;
            if (ParseRange(xml.Attribute("ref"), range)) {
                grid.AddMerge(range);
            }
        } else if (name == "hyperlink") {
            TSheetRange range;
            if (!ParseRange(xml.Attribute("ref"), range)) {
                continue;
            }
            const auto relation = relations.find(RelationId(xml));
            std::string href;
            if (relation != relations.end() && relation->second.External) {
                href = relation->second.Target;
                if (const std::string location = xml.Attribute("location"); !location.empty()) {
                    href += "#" + location;
                }
            } else if (const std::string location = xml.Attribute("location"); !location.empty()) {
                // A location alone points inside the book; it is named in the note and gets no
                // link.
                grid.LeaveOut("ブックの中の場所へのリンク（" + location + "）");
                continue;
            }
            if (href.empty()) {
                continue;
            }
            if (!IsSafeLink(href)) {
                grid.LeaveOut("スクリプトのリンク");
                continue;
            }
            // A link over a range: each of its cells is the link, within reason.
            if ((range.Bottom - range.Top + 1) * (range.Right - range.Left + 1) > 10000) {
                range.Bottom = range.Top;
                range.Right = range.Left;
            }
            for (long long r = range.Top; r <= range.Bottom; ++r) {
                for (long long c = range.Left; c <= range.Right; ++c) {
                    grid.AddLink(r, c, href);
                }
            }
        } else if (name == "tablePart") {
            const auto relation = relations.find(RelationId(xml));
            if (relation != relations.end() && !relation->second.External &&
                FZip.Has(relation->second.Target)) {
                tableParts.push_back(relation->second.Target);
            }
        }
    }
    // Table parts are gathered while the sheet streams and read only after its last node.
    for (const std::string& part : tableParts) {
        const std::string tableBytes = FZip.Read(part);
        TSheetXml table(tableBytes, "ファイル " + FName + " の " + part);
        while (table.Next()) {
            if (table.Kind() == TSheetXml::TNode::nkStart && table.Name() == "table") {
                TSheetRange range;
                if (ParseRange(table.Attribute("ref"), range)) {
                    const long long header = ParseCount(table.Attribute("headerRowCount"), 1);
                    const long long totals = ParseCount(table.Attribute("totalsRowCount"), 0);
                    // Each count is clamped to 0 or 1, so headerRowCount="3" gives one header row.
                    // A missing header count means 1.
                    grid.AddTablePart(range, static_cast<int>(std::clamp(header, 0LL, 1LL)),
                                      static_cast<int>(std::clamp(totals, 0LL, 1LL)));
                }
                // Only the first <table> element of each part is used.
                break;
            }
        }
    }
    return grid;
}
