#include "MarkupReader.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "AsciiText.h"
#include "AttributeList.h"
#include "MarkupCleaner.h"
#include "MarkupProfile.h"
#include "SpanValues.h"
#include "TableDocument.h"
#include "TableLayout.h"
#include "TextExcerpt.h"
#include "Utf.h"
#include "XmlName.h"

namespace {

const char* const kLeftArrow = "→";
const char* const kDownArrow = "↓";

bool Named(const TMarkupNode& node, std::string_view name) {
    return !node.IsText && SameAttributeName(node.Name, name);
}

bool IsXmlNameUtf8(std::string_view name) {
    return IsXmlName(Utf8ToUtf16(name));
}

std::string Tag(const TMarkupNode& node) {
    return "<" + node.Name + ">";
}

bool NamedAnyOf(const TMarkupNode& node, std::initializer_list<std::string_view> names) {
    return std::any_of(names.begin(), names.end(),
                       [&](std::string_view name) { return Named(node, name); });
}

// Elements a browser lays out as blocks: inside a cell their edges are line breaks.
bool IsBlockElement(const TMarkupNode& node) {
    return NamedAnyOf(
        node,
        {"p",     "div",     "li",       "ul",      "ol",         "dl",     "dt",      "dd",
         "h1",    "h2",      "h3",       "h4",      "h5",         "h6",     "tr",      "table",
         "thead", "tbody",   "tfoot",    "caption", "blockquote", "pre",    "address", "article",
         "aside", "section", "header",   "footer",  "nav",        "main",   "figure",  "figcaption",
         "hr",    "form",    "fieldset", "details", "summary",    "center", "legend",  "menu"});
}

// The text of a cell or row element as it is put together: as it stands (own markup), or as a
// browser renders it (foreign markup): runs of white space are one blank, none at the ends of
// a line, a line break element or the edge of a block starts a new line.
class TCellText {
public:
    explicit TCellText(bool rendered) : FRendered(rendered) {}

    void Text(std::string_view text, bool pre) {
        if (!FRendered) {
            FText += text;
            return;
        }
        if (pre) {
            if (!text.empty()) {
                Flush();
            }
            for (std::size_t i = 0; i < text.size(); ++i) {
                if (text[i] == '\r') {
                    FText += '\n';
                    if (i + 1 < text.size() && text[i + 1] == '\n') {
                        ++i;
                    }
                } else {
                    FText += text[i];
                }
            }
            return;
        }
        for (char c : text) {
            if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f') {
                Gap();
            } else {
                Flush();
                FText += c;
            }
        }
    }
    void Break() {
        if (FRendered) {
            FSpace = false;
            if (FBlock) {
                Flush();
            }
        }
        FText += '\n';
    }
    // The edge of a block: a new line unless the line is empty.
    void Block() {
        if (FRendered && !FText.empty() && FText.back() != '\n') {
            FBlock = true;
            FSpace = false;
        }
    }
    // Between two inline things that a browser shows apart (the cells of a nested row).
    void Gap() {
        if (FRendered && !FText.empty() && FText.back() != '\n' && !FBlock) {
            FSpace = true;
        }
    }
    std::string Finish() {
        // A line break at the very end of a block shows no empty line.
        if (FRendered && FText.ends_with('\n')) {
            FText.pop_back();
        }
        return std::move(FText);
    }

private:
    void Flush() {
        if (FBlock) {
            FText += '\n';
            FBlock = false;
            FSpace = false;
        }
        if (FSpace) {
            FText += ' ';
            FSpace = false;
        }
    }

    bool FRendered;
    std::string FText;
    bool FSpace = false;
    bool FBlock = false;
};

// What reading leaves out and drops, in the order met.
struct TReadNotes {
    std::vector<TMarkupLeftOut> LeftOut;
    TDroppedCounts Dropped;
};

// A row of the table being laid out, in the form the content takes it: a slot is Taken once
// a cell or a span claims it. Its notes count rows from 1 at the first row of its group; they
// are moved to their place once the table has ended and the order of its groups is known.
struct TSlotRow {
    std::vector<bool> Taken;
    std::vector<std::string> Texts;
    std::vector<TTableCell> Cells;
    TReadNotes Notes;

    std::size_t size() const { return Taken.size(); }
    void resize(std::size_t size) {
        // Mostly a row grows by the one cell just read.
        if (size == Taken.size() + 1) {
            Taken.push_back(false);
            Texts.emplace_back();
            Cells.emplace_back();
            return;
        }
        Taken.resize(size);
        Texts.resize(size);
        Cells.resize(size);
    }
    void reserve(std::size_t size) {
        Taken.reserve(size);
        Texts.reserve(size);
        Cells.reserve(size);
    }
};

// A cell whose rowspan may reach past the end of its group, which is not known while the rows
// still come: it is laid out as far as the span goes, and its attributes and notes are put
// right once the group is long enough or has ended. Its row keeps two notes for it, empty
// until then (TSpanNotes).
struct TPendingSpan {
    int Row = 0;             // its row in the group, from 0
    std::size_t Col = 0;     // its slot
    int Width = 1;           // the colspan taken
    int FreeWidth = 1;       // the columns free for it
    int FreeDepth = 1;       // the rows free for it, as far as the span asked
    TAttributeLines Before;  // its attribute lines before the rowspan was taken
};

// One row group laid out as its rows come: its kind, whether it was a group element (false:
// rows standing directly in the table), and what its rows gave.
struct TGroup {
    TRowKind Kind = TRowKind::rkTbody;
    bool Bare = false;
    bool MergedWithPrevious = false;
    std::vector<TSlotRow> Rows;
    // Spans over rows still to come: rows From … Until − 1, columns Col … Col + Width − 1.
    struct TClaim {
        int From = 0;
        int Until = 0;
        std::size_t Col = 0;
        std::size_t Width = 0;
    };
    std::vector<TClaim> Below;
    std::multimap<int, TPendingSpan> Pending;  // by the number of rows that settles them
};

// The table being read: what it gave so far. A table with no rows, caption or summary is a
// block element; its children are kept while it may still be one (a streamed table's are not
// there to be read again).
struct TOpenTable {
    int First = 0;
    bool HasSummary = false;
    std::string Summary;
    std::vector<TMarkupNode> Captions;
    std::vector<TGroup> Groups;
    bool StrayText = false;
    std::string GroupTag;  // of the group element being read
    std::optional<TMarkupNode> Shell;
    long long RowsLaid = 0;
};

class TContentReader {
public:
    TContentReader(const TMarkupReadOptions& options, TMarkupOrigin origin)
        : FEmptyCells(options.EmptyCells), FCleaner(origin, options.KeepPresentation) {}

    TMarkupReadResult Read(const TMarkupNode& documentElement) {
        if (Named(documentElement, "html")) {
            for (const TMarkupNode& child : documentElement.Children) {
                if (Named(child, "body")) {
                    Body(child);
                } else if (FCleaner.Foreign()) {
                    FCleaner.DropScriptIn(child, DroppedCounts());
                }
            }
        } else if (Named(documentElement, "body")) {
            Body(documentElement);
        } else {
            TopNode(documentElement);
        }
        return Finish();
    }

    // The content read, every row as wide as the widest.
    TMarkupReadResult Finish() {
        FContent.ColCount = std::max(FContent.ColCount, 1);
        TTableModel::CheckCapacity(static_cast<long long>(FContent.Rows.size()), FContent.ColCount);
        for (TTableRowContent& row : FContent.Rows) {
            row.Texts.resize(FContent.ColCount);
            row.Cells.resize(FContent.ColCount);
        }
        return {std::move(FContent), std::move(FNotes.LeftOut), FHasTable,
                std::move(FNotes.Dropped.Presentation), std::move(FNotes.Dropped.Script),
                std::move(FNotes.Dropped.Styles)};
    }

    // A child of the html element other than its body.
    void HtmlChild(const TMarkupNode& node) {
        if (FCleaner.Foreign()) {
            FCleaner.DropScriptIn(node, DroppedCounts());
        }
    }

    // An element around tables: noted, its children come one by one.
    void Surrounding(const TMarkupNode& element) {
        const int table = std::exchange(FTable, 0);
        LeaveOut(NextRow(), 0, Tag(element) + " の囲み（中の表は読み込みました）");
        FTable = table;
        NoteTruncated(element, NextRow(), 0);
    }

    void WholeBody(const TMarkupNode& body) { Body(body); }

private:
    // Where notes go: to the row being laid out while it is, else to the document's.
    TReadNotes& Notes() { return FRowNotes ? *FRowNotes : FNotes; }
    TDroppedCounts& DroppedCounts() { return Notes().Dropped; }

    bool DropsAttribute(const std::string& name, const std::string& value) {
        return FCleaner.DropsAttribute(name, value, DroppedCounts());
    }

    // A body: its nodes in order, or (foreign markup only) a single copied cell: a span
    // standing alone is the one cell of a table, as a spreadsheet puts one cell on the
    // clipboard.
    void Body(const TMarkupNode& body) {
        if (FCleaner.Foreign()) {
            const TMarkupNode* single = nullptr;
            int shown = 0;
            for (const TMarkupNode& child : body.Children) {
                const bool nothing = child.IsText ? IsAsciiBlank(child.Text)
                                                  : TMarkupCleaner::IsScriptElement(child) ||
                                                        Named(child, "br");
                if (!nothing) {
                    single = &child;
                    ++shown;
                }
            }
            if (shown == 1 && Named(*single, "span")) {
                FHasTable = true;
                ++FTable;
                const int r = NextRow();
                TTableCell cell;
                TCellText text(true);
                AppendText(*single, r, 1, text, &cell, false);
                TTableRowContent& row = AddRow(TRowKind::rkTbody);
                row.Texts.push_back(text.Finish());
                row.Cells.push_back(std::move(cell));
                FCleaner.DropScriptIn(body, DroppedCounts());
                return;
            }
        }
        TopLevel(body);
    }

    int NextRow() const { return static_cast<int>(FContent.Rows.size()) + 1; }

    void LeaveOut(int row, int col, std::string what) {
        Notes().LeftOut.push_back({FTable, row, col, std::move(what)});
    }

    void NoteTruncated(const TMarkupNode& node, int row, int col) {
        if (node.Truncated) {
            LeaveOut(row, col, "入れ子が深すぎる " + Tag(node) + " の中身");
        }
    }

    TTableRowContent& AddRow(TRowKind kind) {
        // Checked as rows come so that a huge document is refused before it is all laid out.
        TTableModel::CheckCapacity(static_cast<long long>(FContent.Rows.size()) + 1,
                                   FContent.ColCount);
        TTableRowContent& row = FContent.Rows.emplace_back();
        row.Kind = kind;
        FPrevious = kind;
        return row;
    }

    void TopLevel(const TMarkupNode& parent) {
        NoteTruncated(parent, NextRow(), 0);
        for (const TMarkupNode& child : parent.Children) {
            TopNode(child);
        }
    }

    static bool HoldsTable(const TMarkupNode& node) {
        return std::any_of(node.Children.begin(), node.Children.end(),
                           [](const TMarkupNode& c) { return Named(c, "table") || HoldsTable(c); });
    }

public:
    // A child of the body: text, a table, or an element that gives a block row.
    void TopNode(const TMarkupNode& node) {
        if (node.IsText) {
            if (!IsAsciiBlank(node.Text)) {
                const int table = std::exchange(FTable, 0);
                LeaveOut(NextRow(), 0, "表の外の文字「" + Excerpt(node.Text) + "」");
                FTable = table;
            }
        } else if (FCleaner.DropsScriptElement(node, DroppedCounts())) {
            // dropped, and counted
        } else if (Named(node, "table")) {
            Table(node);
        } else if (Named(node, "br")) {
            // A line break between tables holds nothing.
        } else if (HoldsTable(node)) {
            Surrounding(node);
            for (const TMarkupNode& child : node.Children) {
                TopNode(child);
            }
        } else {
            BlockRow(node, node.Name);
        }
    }

private:
    // Attribute lines of an element; names that are no XML Names are left out.
    TAttributeLines AttributeLines(const TMarkupNode& node, int row, int col) {
        TAttributeLines lines;
        for (const auto& [name, value] : node.Attributes) {
            if (DropsAttribute(name, value)) {
                continue;
            }
            if (FCleaner.Cleans() && SameAttributeName(name, "class")) {
                const std::string classes = FCleaner.UserClasses(value, DroppedCounts());
                if (!classes.empty()) {
                    lines.push_back(name + "=" + classes);
                }
            } else if (IsXmlNameUtf8(name)) {
                lines.push_back(name + "=" + value);
            } else {
                LeaveOut(row, col, Tag(node) + " の属性 " + name);
            }
        }
        return lines;
    }

    void BlockRow(const TMarkupNode& element, std::string name) {
        const int table = std::exchange(FTable, 0);
        const int r = NextRow();
        if (!IsXmlNameUtf8(name)) {
            LeaveOut(r, 0, "要素名 " + name + "（p として読み込みました）");
            name = "p";
        }
        TTableRowContent& row = AddRow(TRowKind::rkBlock);
        row.ElementName = std::move(name);
        FillRowCells(row, element, r);
        FTable = table;
    }

    // The element's text into the first cell, its attributes spread over as many cells as
    // keep them apart: a cell gives every name that equals another but for the case the value
    // of the first, while the row element takes each cell's attributes in turn.
    void FillRowCells(TTableRowContent& row, const TMarkupNode& element, int r) {
        row.Texts.push_back(FlatText(element, r, 0));
        row.Cells.resize(1);
        for (std::string& line : AttributeLines(element, r, 0)) {
            const std::string_view name = AttributeLineName(line);
            const TAttributeLines& current = row.Cells.back().Attributes();
            if (FindAttribute(current, name) >= 0 &&
                AttributeValue(current, name) != AttributeLineValue(line)) {
                row.Cells.emplace_back();
                row.Texts.emplace_back();
            }
            row.Cells.back().EditAttributes().push_back(std::move(line));
        }
        FContent.ColCount = std::max(FContent.ColCount, static_cast<int>(row.Cells.size()));
    }

    // The text of every descendant, with "<br>" as a line feed; inline elements give their
    // text and are noted, tables inside are left out (own markup) or give their text.
    std::string FlatText(const TMarkupNode& node, int row, int col) {
        TCellText text(FCleaner.Foreign());
        AppendText(node, row, col, text, nullptr, false);
        return text.Finish();
    }

    void AppendText(const TMarkupNode& node, int row, int col, TCellText& text, TTableCell* cell,
                    bool pre) {
        NoteTruncated(node, row, col);
        for (const TMarkupNode& child : node.Children) {
            if (child.IsText) {
                text.Text(child.Text, pre);
            } else if (Named(child, "br")) {
                text.Break();
            } else if (FCleaner.DropsScriptElement(child, DroppedCounts())) {
                // dropped, and counted
            } else if (Named(child, "table") && !FCleaner.Foreign()) {
                LeaveOut(row, col, "入れ子の表");
            } else if (FCleaner.Foreign() && (Named(child, "td") || Named(child, "th"))) {
                // The cells of a nested table stand side by side.
                text.Gap();
                AppendText(child, row, col, text, nullptr, pre);
                text.Gap();
            } else {
                if (Named(child, "table")) {
                    LeaveOut(row, col, "入れ子の表（文字だけ読み込みました）");
                } else if (FCleaner.Foreign() &&
                           NamedAnyOf(child, {"thead", "tbody", "tfoot", "tr"})) {
                    // Parts of a nested table, noted with it.
                } else if (!(cell && CellMarkup(child, row, col, *cell))) {
                    LeaveOut(row, col, Tag(child) + "（文字だけ読み込みました）");
                }
                const bool block = IsBlockElement(child);
                if (block) {
                    text.Block();
                }
                AppendText(child, row, col, text, Named(child, "table") ? nullptr : cell,
                           pre || Named(child, "pre"));
                if (block) {
                    text.Block();
                }
            }
        }
    }

    // Takes the one em and the one link a cell can hold; false for any other element.
    bool CellMarkup(const TMarkupNode& element, int row, int col, TTableCell& cell) {
        if (Named(element, "em") && !cell.Em) {
            cell.Em = true;
            for (const auto& [name, value] : element.Attributes) {
                if (!DropsAttribute(name, value)) {
                    LeaveOut(row, col, "<em> の属性 " + name);
                }
            }
            return true;
        }
        if (Named(element, "a") && cell.Href().empty()) {
            bool hasHref = false;
            for (const auto& [name, value] : element.Attributes) {
                if (DropsAttribute(name, value)) {
                    continue;
                }
                if (!hasHref && SameAttributeName(name, "href") && !value.empty()) {
                    cell.SetHref(value);
                    hasHref = true;
                } else {
                    LeaveOut(row, col, "<a> の属性 " + name);
                }
            }
            return hasHref;
        }
        return false;
    }

    // The caption without its details when it has them: their summary element's text is the
    // title the HTML profile gives, the rest the table's summary, put into summary.
    std::optional<TMarkupNode> WithoutDetails(const TMarkupNode& caption, int row,
                                              std::string& summary) {
        const auto details =
            std::find_if(caption.Children.begin(), caption.Children.end(),
                         [](const TMarkupNode& child) { return Named(child, "details"); });
        if (details == caption.Children.end()) {
            return std::nullopt;
        }
        TMarkupNode described = *details;
        const auto title =
            std::find_if(described.Children.begin(), described.Children.end(),
                         [](const TMarkupNode& child) { return Named(child, "summary"); });
        if (title != described.Children.end()) {
            const std::string titleText = FlatText(*title, row, 0);
            if (titleText != kSummaryTitle) {
                LeaveOut(row, 0, "<details> の <summary>「" + Excerpt(titleText) + "」");
            }
            described.Children.erase(title);
        }
        // Each paragraph is read as a cell is; the paragraphs themselves are no loss.
        std::string text;
        for (const TMarkupNode& child : described.Children) {
            text += child.IsText ? child.Text : FlatText(child, row, 0);
        }
        summary = std::string(TrimControls(text));
        TMarkupNode rest = caption;
        rest.Children.erase(rest.Children.begin() + (details - caption.Children.begin()));
        return rest;
    }

    // Whether an element gives a row: text, elements or attributes.
    static bool HasContent(const TMarkupNode& element) {
        return !element.Attributes.empty() ||
               std::any_of(
                   element.Children.begin(), element.Children.end(),
                   [](const TMarkupNode& child) { return !child.IsText || !IsAsciiBlank(child.Text); });
    }

    // Whether a table whose first row has this kind is started anew by the writers.
    bool StartsTable(TRowKind kind) const { return PlaceRow(FPrevious, kind).NewTable; }

    static bool IsGroupElement(const TMarkupNode& node) {
        return NamedAnyOf(node, {"thead", "tbody", "tfoot"});
    }

public:
    // A table is read as a streaming parser meets it: its start, its children (a row group
    // given as its start, its children and its end), its end.
    void Table(const TMarkupNode& table) {
        TableStart(table, false);
        for (const TMarkupNode& child : table.Children) {
            TableChild(child);
        }
        TableEnd(&table);
    }

    // The table element's name and attributes; its children are not looked at. keepChildren:
    // the children that come will not be there for TableEnd, which may need them.
    void TableStart(const TMarkupNode& table, bool keepChildren) {
        FHasTable = true;
        ++FTable;
        TOpenTable& open = FOpen.emplace();
        open.First = NextRow();
        NoteTruncated(table, open.First, 0);
        for (const auto& [name, value] : table.Attributes) {
            if (!open.HasSummary && SameAttributeName(name, "summary")) {
                open.HasSummary = true;
                open.Summary = value;
            } else if (!DropsAttribute(name, value)) {
                LeaveOut(open.First, 0, "<table> の属性 " + name);
            }
        }
        if (keepChildren && !open.HasSummary) {
            TMarkupNode& shell = open.Shell.emplace();
            shell.Name = table.Name;
            shell.Attributes = table.Attributes;
            shell.Truncated = table.Truncated;
        }
    }

    void TableChild(const TMarkupNode& child) {
        TOpenTable& open = *FOpen;
        const int first = open.First;
        if (IsGroupElement(child)) {
            GroupStart(child);
            for (const TMarkupNode& row : child.Children) {
                GroupChild(row);
            }
            GroupEnd();
            return;
        }
        if (open.Shell) {
            open.Shell->Children.push_back(child);
        }
        // The HTML way to describe a table: details at the end of its caption.
        std::string detailsSummary;
        std::optional<TMarkupNode> describedCaption;
        if (child.IsText) {
            open.StrayText = open.StrayText || !IsAsciiBlank(child.Text);
        } else if (Named(child, "caption") && open.Captions.empty() && !open.HasSummary &&
                   (describedCaption = WithoutDetails(child, first, detailsSummary))) {
            open.HasSummary = true;
            open.Summary = std::move(detailsSummary);
            if (HasContent(*describedCaption)) {
                open.Captions.push_back(std::move(*describedCaption));
            }
        } else if (Named(child, "caption")) {
            if (open.Captions.empty() || open.HasSummary) {
                open.Captions.push_back(child);
            } else {
                LeaveOut(first, 0,
                         "2 つ目の <caption>「" + Excerpt(FlatText(child, first, 0)) + "」");
            }
        } else if (Named(child, "tr")) {
            if (open.Groups.empty() || !open.Groups.back().Bare) {
                open.Groups.emplace_back().Bare = true;
            }
            LayOutRow(open.Groups.back(), child);
        } else if (FCleaner.DropsScriptElement(child, DroppedCounts()) ||
                   FCleaner.DropsColumns(child, DroppedCounts())) {
            // dropped, and counted
        } else {
            LeaveOut(first, 0, Tag(child) + "（表の中）");
        }
        DropShellOnceTable();
    }

    // A row group element's name and attributes; its children come one by one.
    void GroupStart(const TMarkupNode& element) {
        TOpenTable& open = *FOpen;
        if (open.Shell) {
            TMarkupNode& shell = open.Shell->Children.emplace_back();
            shell.Name = element.Name;
            shell.Attributes = element.Attributes;
            shell.Truncated = element.Truncated;
        }
        TGroup& group = open.Groups.emplace_back();
        group.Kind = Named(element, "thead")   ? TRowKind::rkThead
                     : Named(element, "tfoot") ? TRowKind::rkTfoot
                                               : TRowKind::rkTbody;
        for (const auto& [name, value] : element.Attributes) {
            if (!DropsAttribute(name, value)) {
                LeaveOut(open.First, 0, Tag(element) + " の属性 " + name);
            }
        }
        NoteTruncated(element, open.First, 0);
        open.GroupTag = Tag(element);
    }

    void GroupChild(const TMarkupNode& row) {
        TOpenTable& open = *FOpen;
        if (open.Shell) {
            open.Shell->Children.back().Children.push_back(row);
        }
        if (Named(row, "tr")) {
            LayOutRow(open.Groups.back(), row);
        } else if (!row.IsText || !IsAsciiBlank(row.Text)) {
            LeaveOut(open.First, 0, open.GroupTag + " の中の " + (row.IsText ? "文字" : Tag(row)));
        }
    }

    void GroupEnd() {
        TOpenTable& open = *FOpen;
        if (open.Groups.back().Rows.empty()) {
            open.Groups.pop_back();
        }
        DropShellOnceTable();
    }

    void TableEnd(const TMarkupNode* whole) {
        TOpenTable open = std::move(*FOpen);
        FOpen.reset();
        const int first = open.First;
        for (TGroup& group : open.Groups) {
            FinishGroup(group);
        }
        if (!open.HasSummary && open.Captions.empty() && open.Groups.empty()) {
            // Nothing of a table: it is a block element of that name, as the builder writes one.
            --FTable;
            const TMarkupNode& table = whole ? *whole : *open.Shell;
            BlockRow(table, table.Name);
            return;
        }
        if (open.StrayText) {
            LeaveOut(first, 0, "表の中の行の外の文字");
        }
        const std::string* summary = open.HasSummary ? &open.Summary : nullptr;
        std::vector<TMarkupNode>& captions = open.Captions;
        std::vector<TGroup> ordered = OrderGroups(std::move(open.Groups));
        // Captions after the first join the table only behind a summary row each; a summary
        // row goes behind the caption where it would not start the table itself.
        const bool summaryFirst =
            summary &&
            (captions.empty() || (captions.size() == 1 && StartsTable(TRowKind::rkSummary)));
        const TRowKind firstKind = summaryFirst        ? TRowKind::rkSummary
                                   : !captions.empty() ? TRowKind::rkCaption
                                                       : ordered.front().Kind;
        bool splitHead = false;
        if (!StartsTable(firstKind)) {
            // Rows standing directly in a table carry no kind: making the first a head row is
            // what separates this table from the one before without changing its markup. Rows
            // of a body group get the same, with a word, rather than joining the table before.
            if (!summary && captions.empty() && TRowKind::rkThead < FPrevious &&
                ordered.front().Kind == TRowKind::rkTbody) {
                splitHead = true;
                if (!ordered.front().Bare) {
                    LeaveOut(first, 0, "前の表との区切り（1 行目を thead にして分けました）");
                }
            } else {
                LeaveOut(first, 0, "前の表との区切り（前の表に続けました）");
            }
        }
        if (summaryFirst) {
            AddRow(TRowKind::rkSummary).Texts.push_back(*summary);
        }
        for (const TMarkupNode& caption : captions) {
            if (!summaryFirst && &caption != &captions.front()) {
                AddRow(TRowKind::rkSummary).Texts.push_back(*summary);
            }
            const int r = NextRow();
            FillRowCells(AddRow(TRowKind::rkCaption), caption, r);
        }
        if (summary && !summaryFirst && captions.size() == 1) {
            AddRow(TRowKind::rkSummary).Texts.push_back(*summary);
        }
        bool bodySeen = false;
        for (TGroup& group : ordered) {
            // Every body after the first opens a group of its own, so it stays apart even
            // where it would join the one before; heads and feet have no such mark.
            const bool newBody = group.Kind == TRowKind::rkTbody && !group.Bare && bodySeen;
            bodySeen = bodySeen || (group.Kind == TRowKind::rkTbody && !group.Bare);
            if (group.MergedWithPrevious && !newBody) {
                LeaveOut(NextRow(), 0, "行グループの区切り（前のグループに続けました）");
            }
            const std::size_t top = FContent.Rows.size();
            AddGroupRows(group, std::exchange(splitHead, false));
            if (newBody && top < FContent.Rows.size()) {
                FContent.Rows[top].NewGroup = true;
            }
        }
    }

private:
    // Once the table has rows, a caption or a summary it is no block element: what was kept
    // for that is of no more use.
    void DropShellOnceTable() {
        TOpenTable& open = *FOpen;
        if (open.Shell && (open.HasSummary || !open.Captions.empty() ||
                           (!open.Groups.empty() && !open.Groups.back().Rows.empty()))) {
            open.Shell.reset();
        }
    }

    // Puts the groups in an order of rows from which the builder makes the same groups: the
    // head, then the foot and body groups alternating, as a foot row that follows body rows
    // is placed before the first body. Groups that cannot be kept apart join the one before.
    static std::vector<TGroup> OrderGroups(std::vector<TGroup> groups) {
        std::vector<TGroup> heads;
        std::vector<TGroup> feet;
        std::vector<TGroup> bodies;
        for (TGroup& group : groups) {
            (group.Kind == TRowKind::rkThead   ? heads
             : group.Kind == TRowKind::rkTfoot ? feet
                                               : bodies)
                .push_back(std::move(group));
        }
        std::vector<TGroup> ordered;
        const auto add = [&](TGroup& group) {
            group.MergedWithPrevious = !ordered.empty() && ordered.back().Kind == group.Kind;
            ordered.push_back(std::move(group));
        };
        for (TGroup& head : heads) {
            add(head);
        }
        std::size_t foot = 0;
        if (!feet.empty() && feet.size() >= bodies.size()) {
            add(feet[foot++]);
        }
        for (TGroup& body : bodies) {
            if (!ordered.empty() && ordered.back().Kind == TRowKind::rkTbody &&
                foot < feet.size()) {
                add(feet[foot++]);
            }
            add(body);
        }
        while (foot < feet.size()) {
            add(feet[foot++]);
        }
        return ordered;
    }

    // While a row is laid out, what it leaves out and drops is noted in the row itself.
    class TRowNotesScope {
    public:
        TRowNotesScope(TContentReader& reader, TSlotRow& row) : FReader(reader) {
            FReader.FRowNotes = &row.Notes;
        }
        TRowNotesScope(const TRowNotesScope&) = delete;
        TRowNotesScope& operator=(const TRowNotesScope&) = delete;
        ~TRowNotesScope() { FReader.FRowNotes = nullptr; }

    private:
        TContentReader& FReader;
    };

    // The two notes a row keeps for a cell whose rowspan is still pending: the first notes of
    // that cell with no text yet.
    static TMarkupLeftOut* SpanNotes(TSlotRow& row, int col) {
        for (TMarkupLeftOut& note : row.Notes.LeftOut) {
            if (note.Col == col && note.What.empty()) {
                return &note;
            }
        }
        return nullptr;
    }

    // Lays a row of a group out on its grid of slots as a browser does: each cell takes the
    // first free slot of the row, spans claim the slots they cover. Row spans end with the
    // group; spans that would overlap are cut short.
    void LayOutRow(TGroup& group, const TMarkupNode& tr) {
        TOpenTable& open = *FOpen;
        open.Shell.reset();
        const int i = static_cast<int>(group.Rows.size());
        SettleSpans(group, i + 1);
        TSlotRow& slots = group.Rows.emplace_back();
        // Rows of a group are mostly as wide as the one before.
        slots.reserve(i > 0 ? group.Rows[i - 1].size() : 0);
        // The slots spans from above cover: an arrow up at the left, arrows left beside it.
        for (const TGroup::TClaim& claim : group.Below) {
            if (claim.From > i) {
                continue;
            }
            if (slots.size() < claim.Col + claim.Width) {
                slots.resize(claim.Col + claim.Width);
            }
            for (std::size_t dc = 0; dc < claim.Width; ++dc) {
                const std::size_t c = claim.Col + dc;
                slots.Taken[c] = true;
                slots.Texts[c] = dc == 0 ? kDownArrow : kLeftArrow;
                slots.Cells[c].Cover = dc == 0 ? TCellCover::ccAbove : TCellCover::ccLeft;
            }
        }
        std::erase_if(group.Below,
                      [&](const TGroup::TClaim& claim) { return claim.Until <= i + 1; });
        const TRowNotesScope notes(*this, slots);
        const int r = 1 + i;
        for (const auto& [name, value] : tr.Attributes) {
            if (!DropsAttribute(name, value)) {
                LeaveOut(r, 0, "<tr> の属性 " + name);
            }
        }
        NoteTruncated(tr, r, 0);
        std::size_t col = 0;
        for (const TMarkupNode& child : tr.Children) {
            if (!Named(child, "td") && !Named(child, "th")) {
                if (!child.IsText || !IsAsciiBlank(child.Text)) {
                    LeaveOut(r, 0, "行の中の " + (child.IsText ? std::string("文字") : Tag(child)));
                }
                continue;
            }
            const TSlotRow& row = group.Rows[i];
            while (col < row.size() && row.Taken[col]) {
                ++col;
            }
            PlaceCell(child, group, i, col);
        }
        // Rows the table puts before this one: its summary and captions, the rows before.
        const long long ahead =
            (open.HasSummary ? std::max<long long>(1, open.Captions.size()) : 0) +
            static_cast<long long>(open.Captions.size()) + open.RowsLaid;
        ++open.RowsLaid;
        TTableModel::CheckCapacity(
            static_cast<long long>(FContent.Rows.size()) + ahead + 1,
            std::max<long long>(FContent.ColCount, static_cast<long long>(group.Rows[i].size())));
    }

    // The group has all its rows: spans that reached past its end are put right.
    void FinishGroup(TGroup& group) {
        const int height = static_cast<int>(group.Rows.size());
        SettleSpans(group, height);
        for (auto& [settled, pending] : group.Pending) {
            ResolveSpan(group, pending, height - pending.Row);
        }
        group.Pending.clear();
        group.Below.clear();
    }

    // Spans that the rows so far reach the end of are laid out as they asked.
    void SettleSpans(TGroup& group, int height) {
        while (!group.Pending.empty() && group.Pending.begin()->first <= height) {
            ResolveSpan(group, group.Pending.begin()->second, kMaxRowSpanValue);
            group.Pending.erase(group.Pending.begin());
        }
    }

    void ResolveSpan(TGroup& group, TPendingSpan& pending, int available) {
        TAttributeLines lines = std::move(pending.Before);
        std::string spanNote;
        const int depth = TakeSpan(lines, "rowspan", available, spanNote);
        const int freeDepth = std::min(pending.FreeDepth, depth);
        TSlotRow& row = group.Rows[pending.Row];
        TMarkupLeftOut* const notes = SpanNotes(row, static_cast<int>(pending.Col) + 1);
        notes[0].What = std::move(spanNote);
        notes[1].What = FitSpans(lines, pending.Width, pending.FreeWidth, depth, freeDepth);
        row.Cells[pending.Col].SetAttributes(std::move(lines));
    }

    // The group's rows into the content, their notes into the lists.
    void AddGroupRows(TGroup& group, bool splitHead) {
        const int top = NextRow();
        for (TSlotRow& slots : group.Rows) {
            for (TMarkupLeftOut& note : slots.Notes.LeftOut) {
                if (!note.What.empty()) {
                    note.Row += top - 1;
                    FNotes.LeftOut.push_back(std::move(note));
                }
            }
            FNotes.Dropped.Add(slots.Notes.Dropped);
        }
        // Room for a long group at once, still growing by half at least for many short ones.
        const std::size_t rows = FContent.Rows.size() + group.Rows.size();
        if (rows > FContent.Rows.capacity()) {
            FContent.Rows.reserve(std::max(rows, FContent.Rows.capacity() * 3 / 2));
        }
        for (std::size_t i = 0; i < group.Rows.size(); ++i) {
            TTableRowContent& row = AddRow(i == 0 && splitHead ? TRowKind::rkThead : group.Kind);
            TSlotRow slots = std::move(group.Rows[i]);
            row.Texts = std::move(slots.Texts);
            row.Cells = std::move(slots.Cells);
            FContent.ColCount = std::max(FContent.ColCount, static_cast<int>(row.Cells.size()));
        }
    }

    // The span of the named entry, put right in the lines when it had to change (note tells
    // when it is other than a browser reads: a value without digits, 0, or a span cut short).
    int TakeSpan(TAttributeLines& lines, std::string_view name, int available, std::string& note) {
        const int index = FindAttribute(lines, name);
        if (index < 0) {
            return 1;
        }
        const std::string value(AttributeLineValue(lines[index]));
        const int span = SpanOf(value, name, available);
        if (const std::optional<long long> number = ParseSpanNumber(value); !number || *number != span) {
            note = std::string(name) + "=\"" + value + "\"（" + std::to_string(span) +
                   " として読み込みました）";
        }
        if (value != (span > 1 ? std::to_string(span) : "1")) {
            SetAttribute(lines, name, span > 1 ? std::to_string(span) : std::string());
        }
        return span;
    }

    // available: the rows or columns left for the span; a rowspan of 0 reaches them all.
    static int SpanOf(std::string_view value, std::string_view name, int available) {
        const bool rows = name == "rowspan";
        int span = rows ? RowSpanOf(value) : ColSpanOf(value);
        if (span == 0) {
            span = available;
        }
        return std::clamp(span, 1, std::min(available, rows ? kMaxRowSpanValue : kMaxColSpanValue));
    }

    int TakeSpan(TAttributeLines& lines, std::string_view name, int available, int row, int col) {
        std::string note;
        const int span = TakeSpan(lines, name, available, note);
        if (!note.empty()) {
            LeaveOut(row, col, std::move(note));
        }
        return span;
    }

    // A span reaching into slots already claimed is cut at them; the note tells, empty when
    // it was not.
    static std::string FitSpans(TAttributeLines& lines, int width, int freeWidth, int depth,
                                int freeDepth) {
        if (freeWidth == width && freeDepth == depth) {
            return {};
        }
        SetAttribute(lines, "colspan", freeWidth > 1 ? std::to_string(freeWidth) : std::string());
        SetAttribute(lines, "rowspan", freeDepth > 1 ? std::to_string(freeDepth) : std::string());
        return "重なった結合（" + std::to_string(freeWidth) + " 列 × " + std::to_string(freeDepth) +
               " 行に縮めました）";
    }

    void PlaceCell(const TMarkupNode& element, TGroup& group, int i, std::size_t col) {
        const int r = 1 + i;
        const int c = static_cast<int>(col) + 1;
        TTableCell cell;
        cell.Th = Named(element, "th");
        cell.SetAttributes(AttributeLines(element, r, c));
        for (std::size_t k = 0; k < cell.Attributes().size(); ++k) {
            const std::string_view name = AttributeLineName(cell.Attributes()[k]);
            if (AttributeValue(cell.Attributes(), name) != AttributeLineValue(cell.Attributes()[k])) {
                LeaveOut(r, c,
                         "属性 " + std::string(name) +
                             " の値（大文字小文字だけ違う名前の値になります）");
            }
        }
        TCellText cellText(FCleaner.Foreign());
        AppendText(element, r, c, cellText, &cell, false);
        std::string text = cellText.Finish();
        if (!FEmptyCells.empty() && text == FEmptyCells) {
            text.clear();
        }
        // A spreadsheet writes text running over into empty neighbours as a span it asks to be
        // ignored: the cells stay apart.
        int overflow = 0;
        if (FCleaner.Foreign()) {
            for (const auto& [name, value] : element.Attributes) {
                if (SameAttributeName(name, "style") &&
                    AsciiLower(value).find("mso-ignore:colspan") != std::string::npos) {
                    const int index = FindAttribute(cell.Attributes(), "colspan");
                    if (index >= 0) {
                        overflow = ColSpanOf(AttributeLineValue(cell.Attributes()[index])) - 1;
                        cell.EditAttributes().erase(cell.EditAttributes().begin() + index);
                    }
                }
            }
        }
        // Most cells have no attributes: asking for them to be edited would give each cell a
        // block of its own that stays empty. Without spans a cell takes its one free slot, and
        // nothing is cut short.
        const bool spans = !cell.Attributes().empty();
        const int width = spans ? TakeSpan(cell.EditAttributes(), "colspan", kMaxColSpanValue, r, c) : 1;
        TSlotRow& row = group.Rows[i];
        const auto taken = [&](std::size_t ci) { return ci < row.size() && row.Taken[ci]; };
        int freeWidth = 0;
        while (freeWidth < width && !taken(col + freeWidth)) {
            ++freeWidth;
        }
        // How far down the span reaches depends on how many rows the group has, which is not
        // known yet: it is laid out as asked and put right when the group ends short of it.
        const int rowspan = FindAttribute(cell.Attributes(), "rowspan");
        const int asked = rowspan < 0 ? 1
                                      : SpanOf(AttributeLineValue(cell.Attributes()[rowspan]),
                                               "rowspan", kMaxRowSpanValue);
        // The span goes down to the first row where a span from above claims its columns.
        int freeDepth = asked;
        for (const TGroup::TClaim& claim : group.Below) {
            if (claim.Col < col + freeWidth && col < claim.Col + claim.Width) {
                freeDepth = std::min(freeDepth, std::max(claim.From, i + 1) - i);
            }
        }
        if (asked > 1) {
            TPendingSpan pending{i, col, width, freeWidth, freeDepth, cell.Attributes()};
            Notes().LeftOut.push_back({FTable, r, c, {}});
            Notes().LeftOut.push_back({FTable, r, c, {}});
            group.Pending.emplace(i + asked, std::move(pending));
        } else if (spans) {
            const int depth = TakeSpan(cell.EditAttributes(), "rowspan", kMaxRowSpanValue, r, c);
            if (std::string note = FitSpans(cell.EditAttributes(), width, freeWidth, depth, freeDepth);
                !note.empty()) {
                LeaveOut(r, c, std::move(note));
            }
        }
        if (row.size() < col + freeWidth) {
            row.resize(col + freeWidth);
        }
        for (int dc = 0; dc < freeWidth; ++dc) {
            const std::size_t c = col + dc;
            row.Taken[c] = true;
            if (dc == 0) {
                row.Texts[c] = std::move(text);
                row.Cells[c] = std::move(cell);
            } else {
                row.Texts[c] = kLeftArrow;
                row.Cells[c].Cover = TCellCover::ccLeft;
            }
        }
        // The rows below are claimed as far as the span goes; whether the group has them is
        // known only later.
        if (freeDepth > 1 && freeWidth > 0) {
            group.Below.push_back({i + 1, i + freeDepth, col, static_cast<std::size_t>(freeWidth)});
        }
        for (std::size_t k = col + freeWidth; overflow > 0 && !taken(k); ++k, --overflow) {
            if (row.size() <= k) {
                row.resize(k + 1);
            }
            row.Taken[k] = true;
        }
    }

    std::string FEmptyCells;
    TMarkupCleaner FCleaner;
    TTableContent FContent;
    TReadNotes FNotes;               // the document's
    TReadNotes* FRowNotes = nullptr;  // the row's being laid out, while it is
    int FTable = 0;
    bool FHasTable = false;
    TRowKind FPrevious = TRowKind::rkBlock;
    std::optional<TOpenTable> FOpen;
};

}  // namespace

TMarkupReadResult ReadMarkupTree(const TMarkupNode& documentElement,
                                 const TMarkupReadOptions& options, TMarkupOrigin origin) {
    return TContentReader(options, origin).Read(documentElement);
}

struct TMarkupUnitReader::TImpl {
    TContentReader Reader;
};

TMarkupUnitReader::TMarkupUnitReader(const TMarkupReadOptions& options, TMarkupOrigin origin)
    : FImpl(std::make_unique<TImpl>(TImpl{TContentReader(options, origin)})) {}

TMarkupUnitReader::~TMarkupUnitReader() = default;

void TMarkupUnitReader::HtmlChild(const TMarkupNode& node) {
    FImpl->Reader.HtmlChild(node);
}

void TMarkupUnitReader::WholeBody(const TMarkupNode& body) {
    FImpl->Reader.WholeBody(body);
}

void TMarkupUnitReader::BodyChild(const TMarkupNode& node) {
    FImpl->Reader.TopNode(node);
}

void TMarkupUnitReader::Surrounding(const TMarkupNode& element) {
    FImpl->Reader.Surrounding(element);
}

void TMarkupUnitReader::TableStart(const TMarkupNode& table) {
    FImpl->Reader.TableStart(table, true);
}

void TMarkupUnitReader::TableChild(const TMarkupNode& child) {
    FImpl->Reader.TableChild(child);
}

void TMarkupUnitReader::GroupStart(const TMarkupNode& group) {
    FImpl->Reader.GroupStart(group);
}

void TMarkupUnitReader::GroupChild(const TMarkupNode& child) {
    FImpl->Reader.GroupChild(child);
}

void TMarkupUnitReader::GroupEnd() {
    FImpl->Reader.GroupEnd();
}

void TMarkupUnitReader::TableEnd() {
    FImpl->Reader.TableEnd(nullptr);
}

TMarkupReadResult TMarkupUnitReader::Finish() {
    return FImpl->Reader.Finish();
}

namespace {

bool OnlyText(const TMarkupNode& node) {
    return std::all_of(node.Children.begin(), node.Children.end(),
                       [](const TMarkupNode& child) { return child.IsText; });
}

// Cell content as the builder writes it: text, line breaks, one em holding a link or text,
// one link holding text.
bool OwnCellContent(const TMarkupNode& node, int depth) {
    for (const TMarkupNode& child : node.Children) {
        if (child.IsText) {
            continue;
        }
        if (Named(child, "br")) {
            if (!child.Attributes.empty() || !child.Children.empty()) {
                return false;
            }
        } else if (depth < 2 && Named(child, "em") && child.Attributes.empty()) {
            if (!OwnCellContent(child, 1)) {
                return false;
            }
        } else if (Named(child, "a") && child.Attributes.size() == 1 &&
                   child.Attributes.front().first == "href") {
            if (!OwnCellContent(child, 2)) {
                return false;
            }
        } else {
            return false;
        }
    }
    return true;
}

bool OwnRow(const TMarkupNode& tr) {
    return tr.Attributes.empty() &&
           std::all_of(tr.Children.begin(), tr.Children.end(), [](const TMarkupNode& cell) {
               return (Named(cell, "td") || Named(cell, "th")) && OwnCellContent(cell, 0);
           });
}

bool OwnTable(const TMarkupNode& table) {
    for (const auto& [name, value] : table.Attributes) {
        if (name != "summary") {
            return false;
        }
    }
    for (const TMarkupNode& child : table.Children) {
        if (child.IsText) {
            if (!IsAsciiBlank(child.Text)) {
                return false;
            }
        } else if (Named(child, "caption")) {
            if (!OnlyText(child)) {
                return false;
            }
        } else if (Named(child, "tr")) {
            if (!OwnRow(child)) {
                return false;
            }
        } else if (Named(child, "thead") || Named(child, "tbody") || Named(child, "tfoot")) {
            if (!child.Attributes.empty()) {
                return false;
            }
            for (const TMarkupNode& row : child.Children) {
                if (row.IsText ? !IsAsciiBlank(row.Text) : !(Named(row, "tr") && OwnRow(row))) {
                    return false;
                }
            }
        } else {
            return false;
        }
    }
    return true;
}

bool OwnBody(const TMarkupNode& body) {
    for (const TMarkupNode& child : body.Children) {
        if (child.IsText) {
            if (!IsAsciiBlank(child.Text)) {
                return false;
            }
        } else if (Named(child, "table")) {
            if (!OwnTable(child)) {
                return false;
            }
        } else if (!OnlyText(child)) {
            return false;  // a block row holds its text alone
        }
    }
    return true;
}

}  // namespace

bool LooksLikeOwnRow(const TMarkupNode& tr) {
    return OwnRow(tr);
}

bool HoldsOnlyText(const TMarkupNode& element) {
    return OnlyText(element);
}

bool LooksLikeOwnMarkup(const TMarkupNode& documentElement) {
    if (Named(documentElement, "body")) {
        return OwnBody(documentElement);
    }
    if (!Named(documentElement, "html")) {
        return false;
    }
    // A whole document the program writes has its head (a valid one needs its title).
    bool head = false;
    bool body = false;
    for (const TMarkupNode& child : documentElement.Children) {
        if (Named(child, "body")) {
            if (body || !OwnBody(child)) {
                return false;
            }
            body = true;
        } else if (Named(child, "head") && !head) {
            head = true;
        } else if (!child.IsText || !IsAsciiBlank(child.Text)) {
            return false;
        }
    }
    return head && body;
}

void RequireTable(const TMarkupReadResult& read, const std::string& source) {
    if (!read.HasTable) {
        throw ENoTable(source);
    }
}

std::string LeftOutMessage(const TMarkupReadResult& read, std::size_t maxLines) {
    std::string message = LeftOutMessage(read.LeftOut, maxLines);
    const auto list = [&](const std::vector<TDroppedCount>& counts, const char* heading) {
        if (counts.empty()) {
            return;
        }
        message += heading;
        for (const TDroppedCount& count : counts) {
            message += "  " + count.Name + ": " + std::to_string(count.Count) + " 個\n";
        }
    };
    list(read.Presentation,
         "見た目の指定は読み込みませんでした（設定の「HTML の見た目の属性も読み込む」で残せます）。\n");
    list(read.Styles, "スタイルシートは読み込みませんでした。\n");
    list(read.Script, "スクリプトは読み込みませんでした。\n");
    return message;
}

std::string LeftOutMessage(const std::vector<TMarkupLeftOut>& leftOut, std::size_t maxLines) {
    if (leftOut.empty()) {
        return {};
    }
    // One line for each kind of thing left out, at its first place, with how many more places
    // had it: an office program's page repeats the same element in every cell.
    struct TKind {
        const TMarkupLeftOut* First;
        std::size_t Count;
    };
    std::vector<TKind> kinds;
    std::map<std::string_view, std::size_t> kindOf;
    for (const TMarkupLeftOut& item : leftOut) {
        const auto [found, added] = kindOf.try_emplace(item.What, kinds.size());
        if (added) {
            kinds.push_back({&item, 1});
        } else {
            ++kinds[found->second].Count;
        }
    }
    std::string message = "表に入れられないため、次のものは読み込みませんでした。\n";
    const std::size_t shown = std::min(kinds.size(), maxLines);
    for (std::size_t k = 0; k < shown; ++k) {
        const TMarkupLeftOut& item = *kinds[k].First;
        message += item.Table > 0 ? "表 " + std::to_string(item.Table) : std::string("表の外");
        if (item.Row > 0) {
            message += "、" + std::to_string(item.Row) + " 行";
        }
        if (item.Col > 0) {
            message += "、" + std::to_string(item.Col) + " 列";
        }
        message += ": " + item.What;
        if (kinds[k].Count > 1) {
            message += "（ほか " + std::to_string(kinds[k].Count - 1) + " か所）";
        }
        message += "\n";
    }
    if (shown < kinds.size()) {
        message += "ほか " + std::to_string(kinds.size() - shown) + " 件\n";
    }
    return message;
}
