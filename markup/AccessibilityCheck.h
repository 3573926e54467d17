#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "OutputPreferences.h"

class TGridData;
class TTableModel;
class TTableLayout;

enum class TSeverity : std::uint8_t { svError, svWarning, svInfo };

// "エラー", "警告" or "情報".
std::string_view SeverityName(TSeverity severity);

// One thing the check found, at grid cell (Col, Row); Col 0 stands for the whole row.
struct TFinding {
    TSeverity Severity = TSeverity::svInfo;
    int Col = 0;
    int Row = 0;
    std::string Message;  // says what is wrong and how to mend it in the program
    std::string Rule;     // short rule id, as the manual lists it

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
