#pragma once

#include <cstdint>
#include <string_view>

#include "GridData.h"

// The commands that change the table; each change names the one that made it.
enum class TTableCommand : std::uint8_t {
    tcLoad,
    tcInsertRow,
    tcInsertCol,
    tcDeleteRow,
    tcDeleteCol,
    tcInsertCell,
    tcDeleteCell,
    tcConcat,
    tcMerge,
    tcUnmerge,
    tcTh,
    tcEm,
    tcHref,
    tcAttributes,
    tcSetAttribute,
    tcDeleteAttributes,
    tcRowKind,
    tcTheadRule,
    tcText,
    tcPourData,
    tcClearTexts,
    tcPaste,
    tcInsertRowBelow,
    tcInsertColRight,
    tcNewGroup,
};

// What a change touched, so that a listener refreshes only what it shows of it.
enum class TChangeKind : std::uint8_t {
    ckEverything,  // a new table: counts, texts, records and roles
    ckStructure,   // rows, columns or cells moved: everything from Area's top-left on
    ckCells,       // texts or records of the cells in Area
    ckRows,        // roles of the rows Area.Top … Area.Bottom (and the cells of the thead rule)
};

struct TTableChange {
    TTableCommand Command = TTableCommand::tcLoad;
    TChangeKind Kind = TChangeKind::ckEverything;
    // Grid coordinates, inclusive, as they are after the change; for ckStructure the rows
    // and columns from Area's top-left to the table's end, for ckEverything the whole table.
    TGridRect Area;
};

// The command's name as the user knows it ("セルを結合"), for history captions.
std::string_view TableCommandCaption(TTableCommand command);

// Hears every change of a document, once per command, after the change.
class TTableListener {
public:
    virtual ~TTableListener() = default;
    virtual void TableChanged(const TTableChange& change) = 0;
};
