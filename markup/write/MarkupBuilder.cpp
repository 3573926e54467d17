/*
 * Builds the output DOM of a table document under a given root. BuildTableTree runs one
 * TTreeBuilder, which walks grid rows from 1, takes each row's kind from model row r-1 and hands
 * the row to summary, caption, group or block handling. PlaceRow decides from the previous row's
 * kind whether a row starts a new table or group, so rows must be built in order. Table rows hang
 * under the current table and group, block rows straight under the root. DOM name errors become
 * EBadMarkupName, which Build marks with the grid row.
 */
#include "MarkupBuilder.h"

#include <optional>
#include <span>

#include "AttributeList.h"
#include "Dom.h"
#include "HeaderIds.h"
#include "MarkupNameError.h"
#include "MarkupProfile.h"
#include "TableDocument.h"
#include "TableLayout.h"
#include "Utf.h"

namespace {

// The text of grid row gridRow for an element that stands for the whole row.
std::string RowText(const TGridData& grid, int gridRow) {
    // Grid column 0 holds no cell (cells are read from column 1 on), so its text is skipped.
    return JoinRowTexts(std::span<const std::string>(grid.RowTexts(gridRow)).subspan(1));
}

// Every attribute line whose name the preferences let this element write is set, with its value
// looked up by name over all the cell's lines. A name the DOM refuses becomes an EBadMarkupName
// that carries the name; Build adds the row.
void SetCellAttributes(const TTableCell& cell, TdomElement& element,
                       const TOutputPreferences& preferences) {
    const std::string elementName = Utf16ToUtf8(element.tagName());
    for (const std::string& line : cell.Attributes()) {
        const std::string_view name = AttributeLineName(line);
        if (!WritesAttribute(preferences, elementName, name)) {
            continue;
        }
        try {
            element.setAttribute(Utf8ToUtf16(name),
                                 Utf8ToUtf16(AttributeValue(cell.Attributes(), name)));
        } catch (const EdomException& e) {
            throw EBadMarkupName(e.Code(), "属性名", std::string(name));
        }
    }
}

// The cell's text, each line feed a line break element: written raw, a browser would show a
// blank. A text without line feeds stays the one text node it always was.
void AppendCellText(TdomDocument& document, TdomElement& holder, std::string_view text) {
    // "a\nb" gives text "a", a br and text "b"; a trailing line feed leaves an empty last text
    // node, and an empty text one empty node.
    std::size_t start = 0;
    for (std::size_t lf = text.find('\n'); lf != std::string_view::npos;
         lf = text.find('\n', start)) {
        holder.appendChild(document.createTextNode(Utf8ToUtf16(text.substr(start, lf - start))));
        holder.appendChild(document.createElement(u"br"));
        start = lf + 1;
    }
    holder.appendChild(document.createTextNode(Utf8ToUtf16(text.substr(start))));
}

// One build: the state that carries from row to row.
class TTreeBuilder {
public:
    TTreeBuilder(const TTableDocument& table, const TOutputPreferences& preferences,
                 TdomDocument& document, TdomElement& root)
        : FTable(table), FPreferences(preferences), FDocument(document), FRoot(root) {}

    // Header ids are planned once from the laid-out tables, before any row, so each cell can find
    // its generated attribute. Grid row r is model row r-1. Summary details go in only after every
    // row, because a table's caption may follow its summary rows.
    void Build() {
        const TTableModel& model = FTable.Model();
        const TGridData& grid = FTable.Grid();
        if (FPreferences.HeadersIds) {
            FHeaderIds.emplace(PlanHeaderIds(LayoutTables(grid, model, FPreferences)));
        }
        for (int r = 1; r < grid.RowCount(); ++r) {
            try {
                BuildRow(r, model.Row(r - 1).Kind);
            } catch (EBadMarkupName& e) {
                e.SetRow(r);
                throw;
            }
        }
        for (const auto& [table, summary] : FDetails) {
            AddSummaryDetails(*table, summary);
        }
    }

private:
    void BuildRow(int r, TRowKind kind) {
        switch (kind) {
            case TRowKind::rkSummary:
                SummaryRow(r);
                break;
            case TRowKind::rkCaption:
                CaptionRow(r);
                break;
            case TRowKind::rkThead:
            case TRowKind::rkTfoot:
            case TRowKind::rkTbody:
                GroupRow(r, kind);
                break;
            case TRowKind::rkBlock:
                BlockRow(r);
                break;
        }
        // The next row's placement is judged from this kind.
        FPrevious = kind;
    }

    void NewTable() {
        FCurrentTable = FDocument.createElement(u"table");
        FRoot.appendChild(FCurrentTable);
    }

    bool Html() const { return FPreferences.Profile == TOutputProfile::opHtml; }

    void SummaryRow(int r) {
        // Consecutive summary rows are joined with no separator: "A" then "B" give "AB", in the
        // summary attribute or in the details text.
        if (PlaceRow(FPrevious, TRowKind::rkSummary).NewTable) {
            NewTable();
        }
        std::string text = RowText(FTable.Grid(), r);
        if (Html()) {
            // The caption that gets the details may come after this row: they go in at the end.
            if (FPrevious == TRowKind::rkSummary && !FDetails.empty()) {
                text.insert(0, FDetails.back().second);
            }
            // One entry per table: a summary row in the same table as the last entry replaces that
            // entry's text, which it was prefixed with above when the rows were consecutive.
            if (FDetails.empty() || FDetails.back().first != FCurrentTable) {
                FDetails.emplace_back(FCurrentTable, std::string());
            }
            FDetails.back().second = std::string(TrimControls(text));
            return;
        }
        if (FPrevious == TRowKind::rkSummary) {
            text.insert(0, Utf16ToUtf8(FCurrentTable->getAttribute(u"summary")));
        }
        FCurrentTable->setAttribute(u"summary", Utf8ToUtf16(TrimControls(text)));
    }

    // The HTML standard's description of a table: details at the end of its caption, in a
    // caption of its own when the table has none.
    void AddSummaryDetails(TdomElement& table, const std::string& summary) {
        // The caption, found or created as the table's first child, gets details at its end: a
        // summary element holding kSummaryTitle and a p holding the text.
        TdomElement* caption = table.firstChildElementNamed(u"caption");
        if (!caption) {
            caption = FDocument.createElement(u"caption");
            table.insertBefore(caption, table.firstChild());
        }
        TdomElement* details = FDocument.createElement(u"details");
        TdomElement* title = FDocument.createElement(u"summary");
        title->appendChild(FDocument.createTextNode(Utf8ToUtf16(kSummaryTitle)));
        details->appendChild(title);
        TdomElement* text = FDocument.createElement(u"p");
        text->appendChild(FDocument.createTextNode(Utf8ToUtf16(summary)));
        details->appendChild(text);
        caption->appendChild(details);
    }

    void CaptionRow(int r) {
        if (PlaceRow(FPrevious, TRowKind::rkCaption).NewTable) {
            NewTable();
        }
        TdomElement* caption = FDocument.createElement(u"caption");
        // The caption takes the attributes of every cell of the row and the row's text.
        FillRowElement(FTable, FDocument, *caption, r, FPreferences);
        FCurrentTable->appendChild(caption);
    }

    // The row's own NewGroup flag goes to PlaceRow with the previous kind to decide the table and
    // group the row joins.
    void GroupRow(int r, TRowKind kind) {
        const TRowPlacement placement =
            PlaceRow(FPrevious, kind, FTable.Model().Row(r - 1).NewGroup);
        if (placement.NewTable) {
            NewTable();
        }
        if (placement.NewGroup) {
            // A basic table has no group elements: rows go straight into the table.
            if (FPreferences.BasicTable) {
                FCurrentGroup = FCurrentTable;
            } else {
                FCurrentGroup = FDocument.createElement(Utf8ToUtf16(GroupName(kind)));
                // With the foot last, a tfoot is appended and other groups go before the table's
                // first tfoot; otherwise a group placed before the first tbody goes there, and the
                // rest are appended.
                if (FootGoesLast(FPreferences)) {
                    FCurrentTable->insertBefore(
                        FCurrentGroup, kind == TRowKind::rkTfoot
                                           ? nullptr
                                           : FCurrentTable->firstChildElementNamed(u"tfoot"));
                } else if (placement.BeforeFirstTbody) {
                    FCurrentTable->insertBefore(FCurrentGroup,
                                                FCurrentTable->firstChildElementNamed(u"tbody"));
                } else {
                    FCurrentTable->appendChild(FCurrentGroup);
                }
            }
        }
        TdomElement* tr = FDocument.createElement(u"tr");
        const TGridData& grid = FTable.Grid();
        for (int c = 1; c < grid.ColCount(); ++c) {
            const TTableCell& cell = FTable.Model().Cell(r - 1, c - 1);
            // A covered cell is part of another cell's span and writes no element.
            if (cell.Cover != TCellCover::ccNone) {
                continue;
            }
            TdomElement* element = FDocument.createElement(cell.Th ? u"th" : u"td");
            SetCellAttributes(cell, *element, FPreferences);
            // Generated header attributes are looked up by grid column and row, set after the
            // cell's own attributes.
            if (const TGeneratedAttribute* generated =
                    FHeaderIds ? FHeaderIds->Find(c, r) : nullptr) {
                element->setAttribute(Utf8ToUtf16(generated->Name), Utf8ToUtf16(generated->Value));
            }
            // The text goes into the innermost element: td or th, then em, then a, as the cell has
            // them.
            TdomElement* holder = element;
            if (cell.Em) {
                holder = holder->appendChild(FDocument.createElement(u"em"))->asElement();
            }
            if (!cell.Href().empty()) {
                TdomElement* link = FDocument.createElement(u"a");
                link->setAttribute(u"href", Utf8ToUtf16(cell.Href()));
                holder = holder->appendChild(link)->asElement();
            }
            const std::string& text = grid.Cells(c, r);
            // An empty cell writes the EmptyCells text of the preferences instead.
            AppendCellText(FDocument, *holder, text.empty() ? FPreferences.EmptyCells : text);
            tr->appendChild(element);
        }
        FCurrentGroup->appendChild(tr);
    }

    void BlockRow(int r) {
        // A block row's element is named by its model row, and a name the DOM refuses becomes an
        // EBadMarkupName.
        const std::string& name = FTable.Model().Row(r - 1).ElementName;
        TdomElement* block = nullptr;
        try {
            block = FDocument.createElement(Utf8ToUtf16(name));
        } catch (const EdomException& e) {
            throw EBadMarkupName(e.Code(), "要素名", name);
        }
        FillRowElement(FTable, FDocument, *block, r, FPreferences);
        // Blocks go under the root, not the current table.
        FRoot.appendChild(block);
    }

    const TTableDocument& FTable;
    const TOutputPreferences& FPreferences;
    TdomDocument& FDocument;
    TdomElement& FRoot;
    // Starting as a block makes the first row placed as if it followed one.
    TRowKind FPrevious = TRowKind::rkBlock;
    // Null until the first table starts; later rows add to the table and group made last.
    TdomElement* FCurrentTable = nullptr;
    TdomElement* FCurrentGroup = nullptr;
    std::optional<THeaderIds> FHeaderIds;
    // HTML: each table's summary, put into its caption once the table is complete.
    std::vector<std::pair<TdomElement*, std::string>> FDetails;
};

}  // namespace

void BuildTableTree(const TTableDocument& table, const TOutputPreferences& preferences,
                    TdomDocument& document, TdomElement& root) {
    TTreeBuilder(table, preferences, document, root).Build();
}

// The attributes of every cell of the row are set on the one element, in column order, so a later
// cell's value for a name replaces an earlier one's. The row's text, trimmed of controls, is added
// as a single text node.
void FillRowElement(const TTableDocument& table, TdomDocument& document, TdomElement& element,
                    int gridRow, const TOutputPreferences& preferences) {
    const TGridData& grid = table.Grid();
    for (int c = 1; c < grid.ColCount(); ++c) {
        SetCellAttributes(table.Model().Cell(gridRow - 1, c - 1), element, preferences);
    }
    element.appendChild(document.createTextNode(Utf8ToUtf16(TrimControls(RowText(grid, gridRow)))));
}
