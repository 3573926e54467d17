#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "AccessibilityCheck.h"

// Writes one line per finding: "FILE:ROW:COLUMN: severity: message [rule]", grid coordinates
// (column 0 for a whole row).
void WriteFindings(const std::vector<TFinding>& findings, const std::string& file,
                   std::ostream& out);

bool HasErrorFinding(const std::vector<TFinding>& findings);
