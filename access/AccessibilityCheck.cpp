/*
 * Checks laid-out tables for accessibility faults and turns each fault into a finding with a
 * severity, a grid column and row, a message, a rule name and an optional repair. TChecker forms
 * every markup table, gathers every id of the output into one map, then checks each table's
 * captions, summary, header cells, scope and headers attributes and spans, and the attribute names
 * of row elements, and sorts the findings by row and column. GroupFindings folds findings of one
 * kind in neighbouring cells into rectangles, first along rows, then down columns.
 * TPlainTableCheck takes rows of plain texts one at a time and builds, from the same helper
 * functions, the subset of findings such a table can have.
 */
#include "AccessibilityCheck.h"

#include <algorithm>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <tuple>

#include "GridData.h"
#include "HeaderCells.h"
#include "HeaderIds.h"
#include "MarkupProfile.h"
#include "SpanValues.h"
#include "TableLayout.h"
#include "TableModel.h"

namespace {

// Where an id of the output sits: a table cell (Table > 0) or a caption or block element.
struct TIdPlace {
    // 1-based number of the table in the checker's formed tables, matching TableNumber; 0 for an
    // id of a caption or block element.
    int Table = 0;
    // -1 for an id that is not on a table cell.
    int Cell = -1;  // index in that table's formed cells
    // True when the cell is a th; a headers token counts only when it names a header of the same
    // table.
    bool Header = false;
    int Col = 0;
    int Row = 0;
};

// Formats a grid place for messages, column first, as in "(3 列, 5 行)" for column 3, row 5.
std::string Place(int col, int row) {
    return "(" + std::to_string(col) + " 列, " + std::to_string(row) + " 行)";
}

// The findings a table of plain texts can give too, made in one place for both checks.
TFinding RowFinding(TSeverity severity, int row, std::string message, const char* rule,
                    TRepair repair) {
    // Column 0 marks a finding about the whole row. GroupFindings never joins such a finding into
    // a run along a row.
    return {severity, 0, row, std::move(message), rule, std::move(repair)};
}

// Info severity. TPlainTableCheck always gives this finding at row 1, because plain texts carry no
// caption.
TFinding CaptionMissing(int row, TRepair repair) {
    return RowFinding(TSeverity::svInfo, row,
                      "表にキャプションがありません。表の題の行を選び、「選択行」で役割を "
                      "caption にしてください。",
                      "caption-missing", std::move(repair));
}

// Error severity. The repair, when it is not empty, turns the first row into thead.
TFinding NoHeader(int row, TRepair repair) {
    return RowFinding(TSeverity::svError, row,
                      "表に見出しセル (th) がありません。見出しの行や列のセルを選び、「選択セル」"
                      "の「th」をオンにしてください (行の役割を thead にしても付きます)。",
                      "no-header", std::move(repair));
}

// Carries no repair: the user must either type a header text or turn the cell back into a td.
TFinding EmptyHeader(int col, int row) {
    return {TSeverity::svWarning, col, row,
            "見出しセル (th) に文字がありません。見出しの文字を入れるか、「th」をオフに"
            "して td にしてください。",
            "empty-header"};
}

// Carries no repair, because the fix could be a new header cell or a different scope.
TFinding DataWithoutHeader(int col, int row) {
    return {TSeverity::svWarning, col, row,
            "このデータセルには見出しがありません。同じ行の左か同じ列の上に見出しセル "
            "(th) を置くか、見出しの scope を確かめてください。",
            "data-without-header"};
}

// The text that names a header cell to the user.
std::string HeaderName(std::string_view text) {
    // The text is trimmed by TrimControls and then set between Japanese quotation marks.
    return "「" + std::string(TrimControls(text)) + "」";
}

// text: the header cell's own.
TFinding HeaderWithoutData(int col, int row, std::string_view text) {
    // The message holds the cell's own text, so two such findings never have equal messages.
    // GeneralMessage gives this rule a shared text so that its findings can still be grouped.
    return {TSeverity::svWarning, col, row,
            "見出しセル " + HeaderName(text) +
                " はどのデータセルの見出しにもなっていません。データなら「th」をオフに、"
                "見出しなら scope を確かめてください。",
            "header-without-data"};
}

TFinding ComplexTable(int col, int row) {
    // The repair changes an output preference rather than any cells, so its cell list is empty and
    // its rows are 0.
    return {TSeverity::svWarning,
            col,
            row,
            "見出しが複数の行や列にまたがる複雑な表で、scope だけでは見出しが定まりません。"
            "「設定」の「出力」で「複雑な表に headers/id を付ける」をオンにしてください。",
            "complex-table",
            {TRepairKind::rpHeadersIds, "headers/id を付ける設定をオンにする", {}, 0, 0, {}}};
}

// A first row (row true) or column of td that reads as headers.
TFinding LooksLikeHeader(bool row, int col, int gridRow, TRepair repair) {
    // Only the row case carries the repair it is given. The column finding has none, and both
    // callers pass an empty repair for it anyway.
    if (row) {
        return {TSeverity::svWarning,
                col,
                gridRow,
                "1 行目のセルが見出しのように見えますが td です。見出しなら行の役割を thead "
                "にするか「th」をオンにしてください。",
                "row-looks-like-header",
                std::move(repair)};
    }
    return {TSeverity::svWarning, col, gridRow,
            "1 列目のセルが見出しのように見えますが td です。見出しなら「th」をオンにし、"
            "scope=row を付けてください。",
            "column-looks-like-header"};
}

// The repair's first and last rows are the same grid row: a single row becomes thead.
TRepair TheadRowRepairAt(int gridRow) {
    return {
        TRepairKind::rpTheadRow, "先頭の行を見出しの行 (thead) にする", {}, gridRow, gridRow, {}};
}

// Whether a text reads as a number: digits with the usual signs, separators and units.
bool LooksNumeric(std::string_view text) {
    // After trimming, every character must be a digit or one of the listed signs, and at least one
    // digit must appear. "-1,234.5%" and "(12)" pass. "$" fails because it has no digit, "12kg"
    // fails on 'k', and an empty text fails.
    text = TrimControls(text);
    bool digit = false;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            digit = true;
        } else if (std::string_view("+-.,%()$ ").find(c) == std::string_view::npos) {
            return false;
        }
    }
    return digit;
}

// A one-use checker. It keeps references to the layout and preferences, so both must outlive it.
// Run moves the findings out, so it is meant to be called once.
class TChecker {
public:
    TChecker(const TTableLayout& layout, const TOutputPreferences& preferences)
        : FLayout(layout), FPreferences(preferences) {}

    std::vector<TFinding> Run() {
        // The plan must exist before CollectIds and the header checks run, because Generated reads
        // it to find the ids and headers the preference will add.
        if (FPreferences.HeadersIds) {
            FPlan.emplace(PlanHeaderIds(FLayout));
        }
        for (const TMarkupTable& table : FLayout.Tables()) {
            try {
                // Forming may throw length_error for an oversized table. The error then becomes a
                // table-size finding, and an empty formed table is pushed so that FFormed stays
                // index-aligned with Tables().
                FFormed.emplace_back(table);
            } catch (const std::length_error& e) {
                Add(TSeverity::svError, 0, table.FirstRow, e.what(), "table-size");
                // An empty table passes only the caption and summary checks in CheckTable, because
                // that function stops when there are no cells.
                FFormed.emplace_back(TMarkupTable());
            }
        }
        // Runs after every table is formed and before any table is checked. A headers token in one
        // table may name an id of another table, and TableNumber takes addresses in FFormed, so
        // FFormed must not grow after this point.
        CollectIds();
        for (std::size_t t = 0; t < FLayout.Tables().size(); ++t) {
            CheckTable(FLayout.Tables()[t], FFormed[t]);
        }
        // Block and row elements outside tables get only the attribute-name check, under their own
        // element name.
        for (const TRowElement& element : FLayout.RowElements()) {
            for (const auto& [col, lines] : element.Cells) {
                CheckAttributeNames(element.Name, lines, col, element.GridRow);
            }
        }
        // Stable sort: findings at the same row and column keep the order in which they were
        // added.
        std::stable_sort(FFindings.begin(), FFindings.end(),
                         [](const TFinding& a, const TFinding& b) {
                             return a.Row != b.Row ? a.Row < b.Row : a.Col < b.Col;
                         });
        return std::move(FFindings);
    }

private:
    // Returns the finding's index, for a repair found later.
    std::size_t Add(TSeverity severity, int col, int row, std::string message, const char* rule,
                    TRepair repair = {}) {
        // The returned index stays valid while findings are only appended, which lets
        // CheckHeadersAttribute attach a repair after it has seen every token.
        FFindings.push_back({severity, col, row, std::move(message), rule, std::move(repair)});
        return FFindings.size() - 1;
    }
    std::size_t Add(TSeverity severity, const TFormedCell& cell, std::string message,
                    const char* rule, TRepair repair = {}) {
        // Reports at the source cell's grid column and the formed cell's grid row.
        return Add(severity, cell.Source->GridCol, cell.GridRow, std::move(message), rule,
                   std::move(repair));
    }
    void Add(TFinding finding) { FFindings.push_back(std::move(finding)); }

    void NoteId(const std::string& id, const TIdPlace& place) {
        // The first place seen for an id is kept. Every later place with the same id gets an error
        // naming that first place.
        const auto [found, inserted] = FIds.try_emplace(id, place);
        if (!inserted) {
            Add(TSeverity::svError, place.Col, place.Row,
                "id「" + id + "」は " + Place(found->second.Col, found->second.Row) +
                    " にもあります。id は出力全体で一つにしてください。",
                "id-duplicate");
        }
    }

    // Every id of the output in output order, so a repeat is reported where it repeats.
    void CollectIds() {
        // Element ids go first. The stable sort below keeps them ahead of a cell id at the same
        // place.
        std::vector<std::pair<std::string, TIdPlace>> ids;
        for (const TElementId& element : FLayout.ElementIds()) {
            ids.push_back({element.Id, {0, -1, false, element.GridCol, element.GridRow}});
        }
        for (std::size_t t = 0; t < FFormed.size(); ++t) {
            const std::vector<TFormedCell>& cells = FFormed[t].Cells();
            for (std::size_t i = 0; i < cells.size(); ++i) {
                const TFormedCell& cell = cells[i];
                const TIdPlace place{static_cast<int>(t) + 1, static_cast<int>(i), cell.Header,
                                     cell.Source->GridCol, cell.GridRow};
                // An id written by hand wins over one the plan would generate, so each cell gives
                // at most one id.
                if (const auto own = WrittenAttribute(cell.Source->Attributes, "id")) {
                    ids.push_back({std::string(*own), place});
                } else if (const TGeneratedAttribute* generated = Generated(cell, "id")) {
                    ids.push_back({generated->Value, place});
                }
            }
        }
        // Sorting by row and then column makes the first occurrence the topmost, leftmost one, so
        // each duplicate is reported at the later place.
        std::stable_sort(ids.begin(), ids.end(), [](const auto& a, const auto& b) {
            return a.second.Row != b.second.Row ? a.second.Row < b.second.Row
                                                : a.second.Col < b.second.Col;
        });
        for (const auto& [id, place] : ids) {
            NoteId(id, place);
        }
    }

    // What the headers/id preference appends to the cell under that name, or nullptr.
    const TGeneratedAttribute* Generated(const TFormedCell& cell, std::string_view name) const {
        // Looks up the plan's entry for the cell's grid place. The entry counts only when its name
        // matches, so asking for "id" on a cell whose entry is "headers" gives nullptr.
        const TGeneratedAttribute* generated =
            FPlan ? FPlan->Find(cell.Source->GridCol, cell.GridRow) : nullptr;
        return generated && generated->Name == name ? generated : nullptr;
    }

    int TableNumber(const TFormedTable& formed) const {
        // Pointer difference from the start of FFormed, plus one, matching the numbering in
        // CollectIds. formed must therefore be an element of FFormed.
        return static_cast<int>(&formed - FFormed.data()) + 1;
    }

    // The header cells that another cell of the table names in its headers, written by hand or
    // given by the headers/id preference: the ids tie them to their cells, as scope would.
    std::vector<bool> TiedByIds(const TFormedTable& formed) const {
        const std::vector<TFormedCell>& cells = formed.Cells();
        const int tableNumber = TableNumber(formed);
        std::vector<bool> tied(cells.size());
        for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
            // A written headers attribute wins; the generated one is used only when none is
            // written.
            std::optional<std::string_view> headers =
                WrittenAttribute(cells[i].Source->Attributes, "headers");
            if (const TGeneratedAttribute* generated = Generated(cells[i], "headers");
                !headers && generated) {
                headers = generated->Value;
            }
            for (const std::string& token : SplitOnWhiteSpace(headers.value_or(""))) {
                const auto found = FIds.find(token);
                // A token ties a cell only when it is a known id of a th in this same table and is
                // not the cell's own id. Unknown or wrong tokens are ignored here and reported by
                // CheckHeadersAttribute. Example: for headers="a b", where a is a th of this table
                // and b is unknown, only a's cell is marked.
                if (found != FIds.end() && found->second.Table == tableNumber &&
                    found->second.Header && found->second.Cell != i) {
                    tied[found->second.Cell] = true;
                }
            }
        }
        return tied;
    }

    void CheckTable(const TMarkupTable& table, const TFormedTable& formed) {
        // Captions holds (row, text) pairs. Each caption after the first is reported at its own
        // row.
        for (std::size_t i = 1; i < table.Captions.size(); ++i) {
            Add(TSeverity::svError, 0, table.Captions[i].first,
                "一つの表に caption が二つあります。この行の役割を caption 以外にするか、前の "
                "summary の行を動かしてください。",
                "caption-twice");
        }
        if (table.Captions.empty()) {
            // The repair is empty unless CaptionRowRepair finds a title cell spanning the first
            // row.
            Add(CaptionMissing(table.FirstRow, CaptionRowRepair(table, formed)));
        }
        if (table.HasSummary) {
            // Compares the summary only with the first caption's text. The repair to clear it is
            // offered only when there is text to clear, and it spans from the summary's first row
            // to its last.
            if (!table.Captions.empty() && table.Summary == table.Captions.front().second) {
                TRepair repair;
                if (!table.Summary.empty()) {
                    repair = {TRepairKind::rpClearSummary, "summary の文を消す", {},
                              table.SummaryFirstRow,       table.SummaryRow,     {}};
                }
                Add(TSeverity::svWarning, 0, table.SummaryRow,
                    "summary が caption と同じ文です。summary の行を削除するか、表の組み立ての"
                    "説明に書き換えてください。",
                    "summary-repeats-caption", std::move(repair));
            }
            // Under the XHTML 1.0 profile, summary is written out but gets an info finding.
            if (FPreferences.Profile == TOutputProfile::opXhtml1) {
                Add(TSeverity::svInfo, 0, table.SummaryRow,
                    "summary 属性は HTML5 で廃止されました。説明は caption か表の前の段落 (任意の"
                    "ブロック要素の行) に書くか、「設定」の「出力」でマークアップの言語を HTML に"
                    "してください (caption の中の details に書きます)。",
                    "summary-obsolete");
            }
        }
        for (const auto& [row, text] : table.Captions) {
            if (IsBlankText(text)) {
                Add(TSeverity::svWarning, 0, row,
                    "キャプション (caption) に文字がありません。表の題を入れるか、この行の役割を"
                    "「選択行」で変えてください。",
                    "caption-empty");
            }
        }
        const std::vector<TFormedCell>& cells = formed.Cells();
        // Every later check reads cells, some through cells.front(), so a table with no cells
        // stops here.
        if (cells.empty()) {
            return;
        }
        // CheckHeaders also runs CheckHeaderUse, but only when the table has some th.
        CheckHeaders(table, formed);
        CheckLooksLikeHeaders(table, formed);
        CheckCells(formed);
        CheckModel(formed);
    }

    // Which header cells head some cell, and which data cells have no header: a header that
    // heads nothing tells a screen reader user nothing, and a data cell without one is read
    // without its meaning. A header counts for a cell of the other direction or a data cell.
    void CheckHeaderUse(const TFormedTable& formed, const std::vector<bool>& tied) {
        // The same header can be found for many cells; heads marks it once. Example: in a two-row
        // head, a top th counts when it heads a td or a row header below, but not when it only
        // heads the column header under it.
        const std::vector<TFormedCell>& cells = formed.Cells();
        std::vector<bool> heads(cells.size());
        for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
            const TFormedCell& cell = cells[i];
            // A data cell that names its headers by attribute, written or generated, is not
            // reported for lacking implicit headers.
            const bool named =
                WrittenAttribute(cell.Source->Attributes, "headers") || Generated(cell, "headers");
            const std::vector<int> headers = ImplicitHeaderCells(formed, i);
            for (const int h : headers) {
                if (!cell.Header || formed.IsColumnHeader(h) != formed.IsColumnHeader(i)) {
                    heads[h] = true;
                }
            }
            if (!cell.Header && !cell.Empty && !named && headers.empty()) {
                Add(DataWithoutHeader(cell.Source->GridCol, cell.GridRow));
            }
        }
        for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
            const TFormedCell& cell = cells[i];
            // Blank headers are left to EmptyHeader, and headers tied by ids are excused, because
            // the headers attributes of other cells name them.
            if (cell.Header && !heads[i] && !tied[i] && !cell.Empty) {
                Add(HeaderWithoutData(cell.Source->GridCol, cell.GridRow, cell.Source->Text));
            }
        }
    }

    // A first row or column of td that reads as headers: all emphasised, or all words over
    // columns of numbers. Its cells are data to a screen reader.
    void CheckLooksLikeHeaders(const TMarkupTable& table, const TFormedTable& formed) {
        const std::vector<TFormedCell>& cells = formed.Cells();
        // A line of one cell, or a table one cell wide or high, has nothing to compare with, so it
        // is skipped.
        if (formed.Height() < 2 || formed.Width() < 2) {
            return;
        }
        // row true takes the first row (Y 0); false takes the first column (X 0). Each pass counts
        // the numeric and other texts of the non-empty data cells outside its line.
        for (const bool row : {true, false}) {
            std::vector<const TFormedCell*> line;
            int numbers = 0;
            int others = 0;
            for (const TFormedCell& cell : cells) {
                if ((row ? cell.Y : cell.X) == 0) {
                    line.push_back(&cell);
                } else if (!cell.Header && !cell.Empty) {
                    ++(LooksNumeric(cell.Source->Text) ? numbers : others);
                }
            }
            // The line must have at least two cells, and all of them must be non-empty td; any th
            // or empty cell rules out the finding.
            if (line.size() < 2 || std::any_of(line.begin(), line.end(), [](const TFormedCell* c) {
                    return c->Header || c->Empty;
                })) {
                continue;
            }
            const bool emphasised = std::all_of(line.begin(), line.end(),
                                                [](const TFormedCell* c) { return c->Source->Em; });
            // Example: a first row of "Item" and "Qty" over "Apple","3" and "Pear","5" counts 2
            // numbers against 2 others. words is then false, and the row is reported only if every
            // first-row cell is emphasised.
            const bool words = numbers > others &&
                               std::none_of(line.begin(), line.end(), [](const TFormedCell* c) {
                                   return LooksNumeric(c->Source->Text);
                               });
            if (!emphasised && !words) {
                continue;
            }
            // The finding sits at the line's first cell. Only the row case may carry a thead
            // repair.
            Add(LooksLikeHeader(row, line.front()->Source->GridCol, line.front()->GridRow,
                                row ? TheadRowRepair(table, formed) : TRepair()));
        }
    }

    // Names an attribute the element cannot have in the profile, and in HTML each one the
    // output leaves out, with what takes its place.
    void CheckAttributeNames(std::string_view element, const TAttributeLines& lines, int col,
                             int row) {
        // Each line's attribute name is judged against the element and the output profile. Lines
        // without a name are skipped.
        const TOutputProfile profile = FPreferences.Profile;
        for (const std::string& line : lines) {
            const std::string_view name = AttributeLineName(line);
            if (name.empty()) {
                continue;
            }
            const std::string quoted = "属性 " + std::string(name) + " ";
            if (profile == TOutputProfile::opHtml) {
                // In HTML, an obsolete attribute gets one info finding naming its replacement and
                // skips the standing check below.
                if (const auto replacement = ObsoleteInHtml(element, name)) {
                    Add(TSeverity::svInfo, col, row,
                        quoted + "は HTML では廃止されたため書き出しません。代わりに " +
                            std::string(*replacement) + " を使ってください。",
                        "obsolete-dropped");
                    continue;
                }
            }
            const std::string on = std::string(element);
            TSeverity severity = TSeverity::svWarning;
            std::string why;
            // Allowed attributes give nothing. Transitional-only attributes and attributes of the
            // other profile give warnings. Attributes the element cannot have give an error.
            switch (AttributeStanding(profile, element, name)) {
                case TAttributeStanding::asAllowed:
                    continue;
                case TAttributeStanding::asTransitional:
                    why = "は XHTML 1.0 Strict の " + on +
                          " にはありません (保存する XHTML 文書は Strict です)。代わりに " +
                          std::string(ObsoleteInHtml(element, name).value_or("CSS")) +
                          " を使ってください。";
                    break;
                case TAttributeStanding::asOtherProfile:
                    why = "は XHTML 1.0 の " + on +
                          " にはありません。「設定」の「出力」でマークアップの言語を HTML に"
                          "するか、「属性を削除」で消してください。";
                    break;
                case TAttributeStanding::asNotAllowed:
                    severity = TSeverity::svError;
                    why = "は " + on +
                          " に付けられません。つづりを確かめるか、「属性を削除」で消してください。";
                    break;
            }
            Add(severity, col, row, quoted + why, "attribute-not-allowed");
        }
    }

    // The first group row of the table: the row a reader takes for the table's top.
    static const TMarkupRow* FirstGroupRow(const TMarkupTable& table) {
        // Returns nullptr when every group is empty, and the repairs then give nothing.
        for (const TMarkupGroup& group : table.Groups) {
            if (!group.Rows.empty()) {
                return &group.Rows.front();
            }
        }
        return nullptr;
    }

    // The caption repair: a table without a caption whose first row is one cell spanning the
    // whole table, the title standing in a cell. That row becomes the caption, unmerged.
    static TRepair CaptionRowRepair(const TMarkupTable& table, const TFormedTable& formed) {
        const std::vector<TFormedCell>& cells = formed.Cells();
        const TMarkupRow* first = FirstGroupRow(table);
        // The repair is offered only for a table without a caption, with at least two cells, with
        // a first group row, and at least two columns wide.
        if (!table.Captions.empty() || cells.size() < 2 || !first || formed.Width() < 2) {
            return {};
        }
        const TFormedCell& title = cells.front();
        // The first formed cell must sit in row 0, span the full width, be one row high, and be in
        // the first group's grid row, and the next cell must start on a later row, so the title
        // stands alone. Example: width 3, cells[0] 3 wide at Y 0, cells[1] at Y 1. A blank title
        // gives no repair.
        if (title.Y != 0 || title.Width != formed.Width() || title.Height != 1 || cells[1].Y == 0 ||
            title.GridRow != first->GridRow || IsBlankText(title.Source->Text)) {
            return {};
        }
        // Names the single title cell; its grid row is both the first and the last row of the
        // repair.
        return {TRepairKind::rpCaptionRow,
                "先頭の行をキャプション (caption) にする",
                {{title.Source->GridCol, title.GridRow}},
                title.GridRow,
                title.GridRow,
                {}};
    }

    // The thead repair: a table without th whose first row reads as headers: plain texts in
    // every cell, no spans, and data rows below it.
    static TRepair TheadRowRepair(const TMarkupTable& table, const TFormedTable& formed) {
        const TMarkupRow* first = FirstGroupRow(table);
        // The formed first row must be the first group row's grid row, and a row of data must
        // follow it.
        if (!first || formed.Height() < 2 || formed.GridRowOf(0) != first->GridRow) {
            return {};
        }
        for (const TFormedCell& cell : formed.Cells()) {
            // Any spanning, empty or blank cell in the first row means the row cannot simply
            // become thead.
            if (cell.Y == 0 && (cell.Width > 1 || cell.Height > 1 || cell.Empty ||
                                IsBlankText(cell.Source->Text))) {
                return {};
            }
        }
        return TheadRowRepairAt(first->GridRow);
    }

    // The scope repair for header cell index: its row's column headers get scope=col, or its
    // column's row headers scope=row, those without a scope of their own. A header that is
    // neither is taken by its place: the table's first row, or else its first column.
    // Every header of one line shares the line's list of cells, made once (lines keeps them by
    // direction and place): a column of thousands of headers costs one pass and one list.
    TRepair ScopeRepair(const TFormedTable& formed, int index, const std::vector<bool>& tied,
                        std::map<std::pair<bool, int>, TCellList>& lines) const {
        // Repairs are computed per header cell. lines is shared across one table's CheckHeaders
        // call, so all headers of one row or column reuse a single list.
        const std::vector<TFormedCell>& cells = formed.Cells();
        const TFormedCell& cell = cells[index];
        const bool column = formed.IsColumnHeader(index);
        const bool row = formed.IsRowHeader(index);
        // Chooses the direction. A column header becomes col, and so does a cell heading neither
        // way when it lies in row 0. Otherwise a row header, or a cell in column 0, becomes row.
        // Example: an ambiguous th at X 0, Y 2 becomes row; one at X 2, Y 3 gets no repair.
        bool asColumn = column || (!row && cell.Y == 0);
        const bool asRow = !asColumn && (row || cell.X == 0);
        if (!asColumn && !asRow) {
            return {};
        }
        // The key keeps column lines (true, Y) apart from row lines (false, X) with the same
        // number.
        const std::pair<bool, int> key{asColumn, asColumn ? cell.Y : cell.X};
        auto line = lines.find(key);
        if (line == lines.end()) {
            std::vector<TCellList::TCell> members;
            for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
                const TFormedCell& other = cells[i];
                const bool sameLine = asColumn ? other.Y == cell.Y : other.X == cell.X;
                const bool fits = asColumn ? !formed.IsRowHeader(i) : !formed.IsColumnHeader(i);
                // The list takes the headers of the same line that do not head the other way, are
                // not tied by ids, and have no written scope, so the repair leaves deliberate
                // scopes alone.
                if (other.Header && sameLine && fits && !tied[i] &&
                    !WrittenAttribute(other.Source->Attributes, "scope")) {
                    members.emplace_back(other.Source->GridCol, other.GridRow);
                }
            }
            line = lines.emplace(key, TCellList(std::move(members))).first;
        }
        // The repair's rows are 0 because it names its cells. The last field is the scope value to
        // write.
        TRepair repair{TRepairKind::rpSetScope,
                       asColumn ? "この行の見出しに scope=\"col\" を付ける"
                                : "この列の見出しに scope=\"row\" を付ける",
                       line->second,
                       0,
                       0,
                       asColumn ? "col" : "row"};
        // The cell the finding is about is always mended, even when it heads the other way
        // too and so is not one of the line's.
        const TCellList::TCell place{cell.Source->GridCol, cell.GridRow};
        // It has no scope and is not tied (it would not be reported), so it is one of the
        // line's unless it heads the other way.
        if (asColumn ? formed.IsRowHeader(index) : formed.IsColumnHeader(index)) {
            std::vector<TCellList::TCell> members(line->second.begin(), line->second.end());
            // upper_bound orders by row and then column, so the list is expected in that order and
            // the added place keeps it.
            members.insert(std::upper_bound(members.begin(), members.end(), place,
                                            [](const auto& a, const auto& b) {
                                                return a.second != b.second ? a.second < b.second
                                                                            : a.first < b.first;
                                            }),
                           place);
            repair.Cells = TCellList(std::move(members));
        }
        return repair;
    }

    void CheckHeaders(const TMarkupTable& table, const TFormedTable& formed) {
        const std::vector<TFormedCell>& cells = formed.Cells();
        // One pass collects whether the table has any th, any column header and any row header.
        // These decide which scope findings apply.
        bool anyHeader = false;
        bool columnHeaders = false;
        bool rowHeaders = false;
        for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
            anyHeader = anyHeader || cells[i].Header;
            columnHeaders = columnHeaders || formed.IsColumnHeader(i);
            rowHeaders = rowHeaders || formed.IsRowHeader(i);
        }
        if (!anyHeader) {
            // A table without th gets one error at its first cell's row, and the header checks
            // below are skipped, including data-without-header.
            Add(NoHeader(cells.front().GridRow, TheadRowRepair(table, formed)));
            return;
        }
        const std::vector<bool> tied = TiedByIds(formed);
        std::map<std::pair<bool, int>, TCellList> scopeRepairs;
        for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
            const TFormedCell& cell = cells[i];
            if (!cell.Header) {
                continue;
            }
            if (IsBlankText(cell.Source->Text)) {
                Add(EmptyHeader(cell.Source->GridCol, cell.GridRow));
            }
            const bool hasScope = WrittenAttribute(cell.Source->Attributes, "scope").has_value();
            const bool ambiguous = !formed.IsColumnHeader(i) && !formed.IsRowHeader(i);
            // scope is required only when the table has headers in both directions, or when the
            // cell heads neither way. Example: a table whose only th form one column-header row
            // gives no missing-scope finding.
            if (!hasScope && !tied[i] && ((columnHeaders && rowHeaders) || ambiguous)) {
                Add(TSeverity::svWarning, cell,
                    "見出しセルに scope がありません。列の見出しなら scope=col、行の見出しなら "
                    "scope=row を「選択セル」の scope で付けてください。",
                    "missing-scope", ScopeRepair(formed, i, tied, scopeRepairs));
            }
        }
        CheckHeaderUse(formed, tied);
        // ComplexityCause gives a cell index, or a negative value when the table is not complex.
        const int cause = ComplexityCause(formed);
        if (cause >= 0 && !FPreferences.HeadersIds) {
            // The warning is dropped only when every data cell already has a written headers
            // attribute.
            const bool untied = std::any_of(cells.begin(), cells.end(), [](const TFormedCell& c) {
                return !c.Header && !WrittenAttribute(c.Source->Attributes, "headers");
            });
            if (untied) {
                Add(ComplexTable(cells[cause].Source->GridCol, cells[cause].GridRow));
            }
        }
        const TFormedCell& first = cells.front();
        // The first cell spans every column of row 0 and is alone there, or is the only cell. The
        // repair may be empty, for example when the table has a caption or the title is blank.
        if (formed.Width() > 1 && first.Y == 0 && first.Width == formed.Width() &&
            (cells.size() == 1 || cells[1].Y > 0)) {
            Add(TSeverity::svWarning, first,
                "1 行目全体を結合したセルが表題の代わりになっています。結合を解除し、その行を"
                "「選択行」で caption にしてください。",
                "caption-as-cell", CaptionRowRepair(table, formed));
        }
    }

    // Shadows the free HeaderName; the :: prefix calls the free one.
    static std::string HeaderName(const TFormedCell& cell) {
        return ::HeaderName(cell.Source->Text);
    }

    void CheckCells(const TFormedTable& formed) {
        const std::vector<TFormedCell>& cells = formed.Cells();
        const int tableNumber = TableNumber(formed);
        for (int i = 0; i < static_cast<int>(cells.size()); ++i) {
            const TFormedCell& cell = cells[i];
            const TAttributeLines& lines = cell.Source->Attributes;
            // Cell attributes are checked under th or td according to the cell's formed kind.
            CheckAttributeNames(cell.Header ? "th" : "td", lines, cell.Source->GridCol,
                                cell.GridRow);
            for (const char* name : {"colspan", "rowspan"}) {
                const auto value = WrittenAttribute(lines, name);
                // name[0] tells colspan from rowspan, so each value is checked against its own
                // limit.
                if (value && !IsPlainSpan(*value, name[0] == 'c' ? kMaxColSpanValue
                                                                : kMaxRowSpanValue)) {
                    Add(TSeverity::svError, cell,
                        std::string(name) + "「" + std::string(*value) +
                            "」は正の整数ではありません。結合を解除してから「セルを結合」で"
                            "結合し直してください。",
                        "span-value");
                }
            }
            if (const auto scope = WrittenAttribute(lines, "scope")) {
                if (!cell.Header) {
                    Add(TSeverity::svError, cell,
                        "td に scope があります。見出しなら「th」をオンに、そうでなければ scope "
                        "を「属性を削除」で消してください。",
                        "scope-on-td");
                } else if (ParseScope(*scope) == TScopeState::ssAuto) {
                    Add(TSeverity::svError, cell,
                        "scope「" + std::string(*scope) +
                            "」は使えません。row、col、rowgroup、colgroup のどれかにしてください。",
                        "scope-value");
                }
            }
            if (const auto headers = WrittenAttribute(lines, "headers")) {
                // Checked for th as well, but the comparison with implicit headers below applies
                // only to td.
                CheckHeadersAttribute(formed, tableNumber, i, *headers);
            }
        }
    }

    void CheckHeadersAttribute(const TFormedTable& formed, int tableNumber, int index,
                               std::string_view value) {
        const std::vector<TFormedCell>& cells = formed.Cells();
        const TFormedCell& cell = cells[index];
        std::vector<int> named;
        bool sound = true;
        std::vector<std::size_t> faults;
        // Duplicate sound tokens are kept as they are; only faulty tokens are dropped.
        std::string kept;  // the sound tokens, in order
        // Each token is sorted into one case: an unknown id, the cell's own id, an id that is not
        // a th of this table, or a sound header. Every fault is its own finding.
        for (const std::string& token : SplitOnWhiteSpace(value)) {
            const auto found = FIds.find(token);
            if (found == FIds.end()) {
                faults.push_back(
                    Add(TSeverity::svError, cell,
                        "headers の「" + token +
                            "」という id がどこにもありません。見出しセルの id と同じ名前にして"
                            "ください。",
                        "headers-unknown-id"));
                sound = false;
            } else if (found->second.Table == tableNumber && found->second.Cell == index) {
                faults.push_back(Add(TSeverity::svError, cell,
                                     "headers がこのセル自身の id「" + token +
                                         "」を指しています。そこから外して"
                                         "ください。",
                                     "headers-self"));
                sound = false;
            } else if (found->second.Table != tableNumber || !found->second.Header) {
                faults.push_back(Add(TSeverity::svError, cell,
                                     "headers の id「" + token +
                                         "」は同じ表の見出しセル (th) ではありません。" +
                                         Place(found->second.Col, found->second.Row) +
                                         " を th にするか、headers から外してください。",
                                     "headers-not-th"));
                sound = false;
            } else {
                named.push_back(found->second.Cell);
                kept += (kept.empty() ? "" : " ") + token;
            }
        }
        for (const std::size_t fault : faults) {
            // Every fault finding of this cell gets the same repair, whose value is the sound
            // tokens. Example: headers="h1 x h2" with x unknown gives one finding whose repair
            // leaves "h1 h2".
            FFindings[fault].Repair = {TRepairKind::rpHeadersTokens,
                                       "headers から正しくない id を外す",
                                       {{cell.Source->GridCol, cell.GridRow}},
                                       0,
                                       0,
                                       kept};
        }
        // The cell's header set is compared only when every token is sound and the cell is a td.
        if (!sound || cell.Header) {
            return;
        }
        std::vector<int> implicit = ImplicitHeaderCells(formed, index);
        // Both sides are sorted and named is deduplicated. Example: headers="b a a" naming cells 4
        // and 2 gives {2, 4}, which matches an implicit set of {4, 2}.
        std::sort(named.begin(), named.end());
        named.erase(std::unique(named.begin(), named.end()), named.end());
        std::vector<int> expected = implicit;
        std::sort(expected.begin(), expected.end());
        if (named != expected) {
            std::string names;
            // The message lists the implicit headers in the order ImplicitHeaderCells gives them,
            // or a "none" word when there are none.
            for (const int h : implicit) {
                names += HeaderName(cells[h]);
            }
            Add(TSeverity::svInfo, cell,
                "headers が表の形から決まる見出し (" + (names.empty() ? "なし" : names) +
                    ") と違います。意図どおりか確かめ、違えば headers 属性を削除してください。",
                "headers-mismatch");
        }
    }

    void CheckModel(const TFormedTable& formed) {
        const std::vector<TFormedCell>& cells = formed.Cells();
        // Each cell that OverlappingCells returns gets its own error.
        for (const int i : formed.OverlappingCells()) {
            Add(TSeverity::svError, cells[i],
                "このセルの結合がほかの結合と重なっています。重なった結合を解除して、結合し直して"
                "ください。",
                "span-overlap");
        }
        for (const TFormedCell& cell : cells) {
            for (int y = cell.Y; y < cell.Y + cell.Height; ++y) {
                // A formed row whose grid row is 0 inside the cell's vertical span is treated as
                // past the end of its row group. The break keeps this to one finding per cell.
                if (formed.GridRowOf(y) == 0) {
                    Add(TSeverity::svError, cell,
                        "rowspan が行グループ (thead、tbody、tfoot) の終わりを越えています。"
                        "結合を解除して、グループの中で結合し直してください。",
                        "rowspan-past-group");
                    break;
                }
            }
        }
        // Marks each row and column in which some cell starts. A row or column where none starts
        // is fully covered by spans from earlier ones.
        std::vector<bool> rowBegins(formed.Height());
        std::vector<bool> columnBegins(formed.Width());
        for (const TFormedCell& cell : cells) {
            rowBegins[cell.Y] = true;
            columnBegins[cell.X] = true;
        }
        for (int x = 0; x < formed.Width(); ++x) {
            if (columnBegins[x]) {
                continue;
            }
            // Reported at the first cell that covers the column, where the merge can be undone.
            for (int y = 0; y < formed.Height(); ++y) {
                // Scans down the uncovered column for the topmost cell over it. A column that no
                // cell covers at all is not reported here; the row-width check below counts it
                // instead.
                const int covering = formed.CellAt(x, y);
                if (covering >= 0) {
                    Add(TSeverity::svError, cells[covering],
                        "表の " + std::to_string(x + 1) +
                            " 列目で始まるセルがありません (結合が列全体を覆っています)。結合を"
                            "解除するか、列を削除してください。",
                        "column-without-cells");
                    break;
                }
            }
        }
        for (int y = 0; y < formed.Height(); ++y) {
            // Formed rows with grid row 0 have no grid row to report at, so both row checks skip
            // them.
            if (formed.GridRowOf(y) == 0) {
                continue;
            }
            if (!rowBegins[y] && formed.Width() > 0) {
                Add(TSeverity::svError, 0, formed.GridRowOf(y),
                    "この行で始まるセルがありません (上の行の結合が行全体を覆っています)。結合を"
                    "解除するか、行を削除してください。",
                    "row-without-cells");
            }
            int covered = 0;
            for (int x = 0; x < formed.Width(); ++x) {
                // Counts the columns that some cell covers in this row. Example: width 4 with
                // three covered columns gives a message saying 3 of 4.
                covered += formed.CellAt(x, y) != TFormedTable::kNoCell;
            }
            if (covered < formed.Width()) {
                Add(TSeverity::svError, 0, formed.GridRowOf(y),
                    "この行は結合を数えて " + std::to_string(covered) + " 列で、表の " +
                        std::to_string(formed.Width()) +
                        " 列に足りません。矢印 (→ ↓) だけのセルや結合を確かめてください。",
                    "row-width");
            }
        }
    }

    const TTableLayout& FLayout;
    const TOutputPreferences& FPreferences;
    // Set only when the headers/id preference is on; Generated then always gives nullptr.
    std::optional<THeaderIds> FPlan;
    std::vector<TFormedTable> FFormed;
    // Maps each id to its first place, in row-then-column order.
    std::map<std::string, TIdPlace> FIds;
    std::vector<TFinding> FFindings;
};

}  // namespace

std::string_view SeverityName(TSeverity severity) {
    // svInfo, and any value the switch does not list, gives the info name.
    switch (severity) {
        case TSeverity::svError:
            return "エラー";
        case TSeverity::svWarning:
            return "警告";
        case TSeverity::svInfo:
            break;
    }
    return "情報";
}

namespace {

// The message a group of findings of a rule takes when its cells' own messages differ.
std::string_view GeneralMessage(std::string_view rule) {
    // Only header-without-data has a shared group text; every other rule returns an empty view, so
    // its findings group only when their messages are equal.
    if (rule == "header-without-data") {
        return "これらの見出しセルはどのデータセルの見出しにもなっていません。データなら「th」を"
               "オフに、見出しなら scope を確かめてください。";
    }
    return {};
}

// Whether two findings may be one group: the same rule, severity and repair, and the same
// message unless the rule has a general one for a group.
bool SameKind(const TFinding& a, const TFinding& b) {
    // Repairs must compare equal too, so findings that would be mended differently stay apart.
    return a.Severity == b.Severity && a.Rule == b.Rule && a.Repair == b.Repair &&
           (a.Message == b.Message || !GeneralMessage(a.Rule).empty());
}

// Adds other's findings to group, which now reaches to (lastCol, lastRow).
void Widen(TFindingGroup& group, const TFindingGroup& other) {
    // The group grows to the bounding rectangle of both and adds up their counts.
    group.LastCol = std::max(group.LastCol, other.LastCol);
    group.LastRow = std::max(group.LastRow, other.LastRow);
    group.Count += other.Count;
    // Widen is called only after SameKind, so messages can differ only for a rule with a general
    // message, and the group takes that message.
    if (group.First.Message != other.First.Message) {
        group.First.Message = GeneralMessage(group.First.Rule);
    }
}

}  // namespace

std::vector<TFindingGroup> GroupFindings(std::vector<TFinding> findings) {
    // The order by row and then column lets each row be handled in one pass, with runs built left
    // to right.
    std::stable_sort(findings.begin(), findings.end(), [](const TFinding& a, const TFinding& b) {
        return a.Row != b.Row ? a.Row < b.Row : a.Col < b.Col;
    });
    // First the runs along a row: findings of one kind in the columns that follow. A row holds
    // few kinds, so its open runs are few.
    std::vector<TFindingGroup> runs;
    std::vector<std::size_t> open;
    for (TFinding& finding : findings) {
        // open holds indices into runs for the runs of the current row; they are dropped when a
        // new row starts.
        if (!open.empty() && runs[open.front()].First.Row != finding.Row) {
            open.clear();
        }
        // A finding starts as a group of count 1 covering only its own cell.
        TFindingGroup single{std::move(finding), 0, 0, 1};
        single.LastCol = single.First.Col;
        single.LastRow = single.First.Row;
        const auto run = std::find_if(open.begin(), open.end(), [&](std::size_t r) {
            // A finding joins an open run of its kind that ends in the column just before it.
            // Example: three same-kind warnings at columns 2, 3 and 4 of row 5 become one run over
            // columns 2–4 with count 3. Column 0 findings and repeats at the same column start new
            // runs.
            return single.First.Col > 0 && runs[r].LastCol + 1 == single.First.Col &&
                   SameKind(runs[r].First, single.First);
        });
        if (run != open.end()) {
            Widen(runs[*run], single);
        } else {
            open.push_back(runs.size());
            runs.push_back(std::move(single));
        }
    }
    // The findings have been moved into runs, so their storage is released before the second pass.
    findings.clear();
    findings.shrink_to_fit();
    // Then a run joins the block of the same columns and kind that ended in the row above.
    std::vector<TFindingGroup> groups;
    std::map<std::pair<int, int>, std::vector<std::size_t>> blocks;  // by columns: open blocks
    for (TFindingGroup& run : runs) {
        // Candidates are the open blocks with exactly the run's column span. Runs arrive in row
        // order, so a block whose last row is more than one above this run can never grow again
        // and is dropped.
        std::vector<std::size_t>& candidates = blocks[{run.First.Col, run.LastCol}];
        std::erase_if(candidates,
                      [&](std::size_t g) { return groups[g].LastRow + 1 < run.First.Row; });
        const auto block = std::find_if(candidates.begin(), candidates.end(), [&](std::size_t g) {
            // Example: runs over columns 2–4 on rows 5, 6 and 7 become one group over rows 5–7
            // with count 9. A run over columns 2–3 on row 6 starts its own block.
            return groups[g].LastRow + 1 == run.First.Row && SameKind(groups[g].First, run.First);
        });
        if (block != candidates.end()) {
            Widen(groups[*block], run);
        } else {
            candidates.push_back(groups.size());
            groups.push_back(std::move(run));
        }
    }
    // Groups come out in the row-then-column order of their first findings.
    return groups;
}

std::vector<TFinding> CheckLayout(const TTableLayout& layout,
                                  const TOutputPreferences& preferences) {
    return TChecker(layout, preferences).Run();
}

std::vector<TFinding> CheckAccessibility(const TGridData& grid, const TTableModel& model,
                                         const TOutputPreferences& preferences) {
    // Lays out the grid's tables under the preferences and checks the result.
    return CheckLayout(LayoutTables(grid, model, preferences), preferences);
}

// A negative head row count counts as none, and at least one column is assumed. FHeaded keeps one
// flag per column for a non-blank head cell.
TPlainTableCheck::TPlainTableCheck(int theadRows, std::size_t columns,
                                   const TOutputPreferences& preferences)
    : FTheadRows(std::max(theadRows, 0)),
      FColumns(std::max<std::size_t>(columns, 1)),
      FHeadersIds(preferences.HeadersIds),
      FEmptyCells(preferences.EmptyCells),
      FHeaded(FColumns, 0) {}

std::string_view TPlainTableCheck::Shown(std::span<const std::string_view> texts,
                                         std::size_t x) const {
    // A missing text and an empty text both show as the empty-cell text from the preferences.
    // Whether such a cell counts as blank therefore depends on that text.
    const std::string_view text = x < texts.size() ? texts[x] : std::string_view();
    return text.empty() ? std::string_view(FEmptyCells) : text;
}

void TPlainTableCheck::Row(std::span<const std::string_view> texts) {
    // Rows past the reach of a grid row's number are all body rows, told as the last one.
    FRows += FRows < std::numeric_limits<int>::max();
    // Texts beyond the column count are ignored.
    texts = texts.first(std::min(texts.size(), FColumns));
    // The first FTheadRows rows are head rows; the rest are body rows.
    if (FRows <= FTheadRows) {
        HeadRow(texts);
    } else {
        BodyRow(texts);
    }
}

void TPlainTableCheck::HeadRow(std::span<const std::string_view> texts) {
    // Each column of a head row either gives an empty-header warning or marks its column as
    // headed. A non-blank head cell also queues a header-without-data finding, which survives only
    // if no body row follows.
    for (std::size_t x = 0; x < FColumns; ++x) {
        const int col = static_cast<int>(x) + 1;
        const std::string_view text = Shown(texts, x);
        if (IsBlankText(text)) {
            FHeadFindings.push_back(EmptyHeader(col, FRows));
        } else {
            FHeaded[x] = 1;
            FUnheaded.push_back(HeaderWithoutData(col, FRows, text));
        }
    }
}

void TPlainTableCheck::BodyRow(std::span<const std::string_view> texts) {
    // Every head cell heads the body cell below it.
    FUnheaded.clear();
    FUnheaded.shrink_to_fit();
    // With head rows, a non-blank body cell in a column with no non-blank head cell has no header.
    // Example: head row "A","","C" over "1","2","3" gives empty-header at column 2 of row 1 and
    // data-without-header at column 2 of row 2.
    if (FTheadRows > 0) {
        for (std::size_t x = 0; x < FColumns; ++x) {
            if (!FHeaded[x] && !IsBlankText(Shown(texts, x))) {
                FBodyFindings.push_back(DataWithoutHeader(static_cast<int>(x) + 1, FRows));
            }
        }
        return;
    }
    // Only a table without a head can have a first row or column that reads as one.
    const bool firstRow = FRows == 1;
    for (std::size_t x = 0; x < FColumns; ++x) {
        const std::string_view text = Shown(texts, x);
        const bool blank = IsBlankText(text);
        const bool number = !blank && LooksNumeric(text);
        if (firstRow) {
            FFirstRowSolid = FFirstRowSolid && !blank;
            FFirstRowWords = FFirstRowWords && !number;
        } else if (!blank) {
            ++(number ? FNumbersBelow : FOthersBelow);
        }
        if (x == 0) {
            FFirstColumnSolid = FFirstColumnSolid && !blank;
            FFirstColumnWords = FFirstColumnWords && !number;
        } else if (!blank) {
            ++(number ? FNumbersRight : FOthersRight);
        }
    }
}

// Rvalue-qualified, because the collected findings are moved out.
std::vector<TFinding> TPlainTableCheck::Findings() && {
    if (FRows == 0) {
        // No text at all loads as one empty cell.
        const std::string_view none[1] = {};
        Row(none);
    }
    // The head can have no more rows than were fed. A body exists only when rows follow the head.
    const int headRows = std::min(FTheadRows, FRows);
    const bool body = FRows > headRows;
    const bool tall = FRows >= 2;
    const bool wide = FColumns >= 2;
    std::vector<TFinding> findings;
    findings.push_back(CaptionMissing(1, {}));
    if (headRows == 0) {
        // The thead repair is offered only when the first row has no blank cell and there is a
        // second row.
        findings.push_back(NoHeader(1, FFirstRowSolid && tall ? TheadRowRepairAt(1) : TRepair()));
    } else {
        findings.insert(findings.end(), std::make_move_iterator(FHeadFindings.begin()),
                        std::make_move_iterator(FHeadFindings.end()));
        findings.insert(findings.end(), std::make_move_iterator(FBodyFindings.begin()),
                        std::make_move_iterator(FBodyFindings.end()));
        findings.insert(findings.end(), std::make_move_iterator(FUnheaded.begin()),
                        std::make_move_iterator(FUnheaded.end()));
        // A second head row makes the table complex; it is told while a data cell has no
        // headers of its own.
        if (headRows >= 2 && !FHeadersIds && body) {
            // Reported at column 1, row 2, the second head row.
            findings.push_back(ComplexTable(1, 2));
        }
    }
    // Mirrors CheckLooksLikeHeaders, without emphasis. Example: "Name","Q1","Q2" over
    // "A","10","12" and "B","7","9" counts 4 numbers against 2 others both below row 1 and right
    // of column 1, so both findings are given.
    if (headRows == 0 && tall && wide) {
        if (FFirstRowSolid && FFirstRowWords && FNumbersBelow > FOthersBelow) {
            findings.push_back(LooksLikeHeader(true, 1, 1, TheadRowRepairAt(1)));
        }
        if (FFirstColumnSolid && FFirstColumnWords && FNumbersRight > FOthersRight) {
            findings.push_back(LooksLikeHeader(false, 1, 1, {}));
        }
    }
    // Same order as TChecker::Run, so both checks list findings alike.
    std::stable_sort(findings.begin(), findings.end(), [](const TFinding& a, const TFinding& b) {
        return a.Row != b.Row ? a.Row < b.Row : a.Col < b.Col;
    });
    return findings;
}
