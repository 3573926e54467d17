#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "OutputPreferences.h"

class TGridData;
class TTableModel;
class TTableLayout;

enum class TSeverity : std::uint8_t { svError, svWarning, svInfo };

// "エラー", "警告" or "情報".
std::string_view SeverityName(TSeverity severity);

// What 修正 does for a finding whose mending is mechanical.
enum class TRepairKind : std::uint8_t {
    rpNone,
    rpSetScope,       // Cells get scope=Value ("col" or "row")
    rpTheadRow,       // row Top becomes a thead row by the thead rule (th, scope=col)
    rpCaptionRow,     // the merge at Cells[0] is undone and row Top becomes the caption
    rpClearSummary,   // the texts of the summary rows Top … Bottom are cleared
    rpHeadersIds,     // the output preference 複雑な表に headers/id を付ける is turned on
    rpHeadersTokens,  // the headers of Cells[0] keep only Value's tokens (none: removed)
};

struct TRepair {
    TRepairKind Kind = TRepairKind::rpNone;
    std::string Caption;                     // what it does, naming its button and undo step
    std::vector<std::pair<int, int>> Cells;  // grid cells (col, row)
    int Top = 0;
    int Bottom = 0;
    std::string Value;

    bool operator==(const TRepair&) const = default;
};

// One thing the check found, at grid cell (Col, Row); Col 0 stands for the whole row.
struct TFinding {
    TSeverity Severity = TSeverity::svInfo;
    int Col = 0;
    int Row = 0;
    std::string Message;  // says what is wrong and how to mend it in the program
    std::string Rule;     // short rule id, as the manual lists it
    TRepair Repair = {};  // rpNone when only the user can mend it

    bool operator==(const TFinding&) const = default;
};

// Checks the markup that the table gives with these preferences, table by table as the
// builder forms them, and the ids of the whole output. Findings come in row order, then
// column order; a table with nothing to mend gives none. Reads only; rows and cells the
// model lacks read as fresh ones.
std::vector<TFinding> CheckAccessibility(const TGridData& grid, const TTableModel& model,
                                         const TOutputPreferences& preferences);

// The same for a layout made row by row.
std::vector<TFinding> CheckLayout(const TTableLayout& layout,
                                  const TOutputPreferences& preferences);
