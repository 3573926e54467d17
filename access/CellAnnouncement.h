#pragma once

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include "HeaderCells.h"
#include "OutputPreferences.h"
#include "TableChange.h"
#include "TableLayout.h"

class TTableDocument;

// What a screen reader says on reaching a cell of the output: the table's caption when it
// enters the table, the header cells the HTML standard assigns to the cell (column headers,
// then row headers), then the cell's text.
struct TAnnouncement {
    // False for a cell of a caption, summary or block row, which is no table cell.
    bool InTable = false;
    TRowKind Role = TRowKind::rkTbody;  // the role of the cell's row
    int TableFirstRow = 0;              // the grid row the cell's table starts at
    std::string Caption;                // the table's caption; empty when it has none
    std::vector<std::string> ColumnHeaders;
    std::vector<std::string> RowHeaders;
    std::string Text;  // trimmed, line breaks as blanks; a caption or block row's whole text
    bool Header = false;  // the cell is a th

    // A data cell that no header cell explains: what a screen reader user cannot place.
    bool NoHeader() const;
    // "表「売上」 — " when entering a table, else empty.
    std::string TablePart(bool entering) const;
    // "2024年 / 東京", "見出しなし", or empty for a header cell without headers of its own.
    std::string HeaderPart() const;
    // The cell's text, "空白" for a blank one; for a row outside the tables what it is.
    std::string TextPart() const;
    // The three parts together: 「2024年 / 東京 — 140」.
    std::string Spoken(bool entering) const;

    bool operator==(const TAnnouncement&) const = default;
};

// The announcement of cell index of a formed table. A headers attribute written on the cell
// names its header cells (ids of other cells of the same table); without one the standard's
// scan finds them.
TAnnouncement AnnounceCell(const TMarkupTable& table, const TFormedTable& formed, int index);

// Announces the document's cells one at a time. It forms only the table of the cell asked
// about and keeps it until the document changes, so moving through a table scans one cell's
// headers and nothing more.
class TCellAnnouncer : private TTableListener {
public:
    explicit TCellAnnouncer(TTableDocument& document);
    ~TCellAnnouncer() override;
    TCellAnnouncer(const TCellAnnouncer&) = delete;
    TCellAnnouncer& operator=(const TCellAnnouncer&) = delete;

    // The announcement of grid cell (gridCol, gridRow) in the output made with preferences; a
    // cell under a merge speaks as the merged cell. Empty optional outside the data cells.
    // Throws what forming the table throws (a span too large).
    std::optional<TAnnouncement> Announce(int gridCol, int gridRow,
                                          const TOutputPreferences& preferences);
    // Forms what Announce of a cell of grid row gridRow needs until deadline: true once it is
    // formed, so that Announce answers at once; false when time ran out first, and a later
    // call goes on where this one stopped. A table of millions of cells is formed so between
    // a window's events, instead of stopping the window for it. Throws as Announce does.
    using TClock = std::chrono::steady_clock;
    bool Prepare(int gridRow, const TOutputPreferences& preferences, TClock::time_point deadline);
    // How often a table was formed: once per change at most.
    int FormCount() const { return FFormCount; }

private:
    void TableChanged(const TTableChange& change) override;
    // Starts forming the table that holds group row gridRow.
    void StartForming(int gridRow, const TOutputPreferences& preferences);
    // Goes on forming until deadline; true once formed.
    bool GoOnForming(TClock::time_point deadline);
    // Lets go of the formed table, a large one on a thread of its own.
    void DropFormed();

    TTableDocument& FDocument;
    bool FStale = true;
    // Puts texts typed since the table was formed into it; false when one of them needs the
    // table formed again (a caption's or a summary's text).
    bool TakeTexts();

    TOutputPreferences FPreferences;
    int FFirstRow = 0;  // the rows of the formed table
    int FLastRow = -1;
    // While a table is being formed: its layout, until the last of its rows is in.
    std::optional<TTableLayout> FLayout;
    int FNextRow = 0;  // the next row to lay out
    bool FForming = false;
    std::optional<TMarkupTable> FTable;
    std::optional<TFormedTable> FFormed;
    // Cells whose text alone changed since the table was formed: typing, the commonest change,
    // costs one cell, not the table formed again.
    std::vector<std::pair<int, int>> FTexts;
    // Formed cell index by grid cell of the table's rows, row by row; −1 for none.
    std::vector<int> FCellIndex;
    int FFormCount = 0;
    // The formed table of a large table being let go of: millions of small blocks, which the
    // window need not wait for.
    std::future<void> FDropping;
};
