/*
 * Formats accessibility findings as one diagnostic line each, tagged with the file name, and tells
 * whether any finding is an error.
 */
#include "CheckReport.h"

#include <algorithm>
#include <ostream>

void WriteFindings(const std::vector<TFinding>& findings, const std::string& file,
                   std::ostream& out) {
    for (const TFinding& f : findings) {
        out << file << ':' << f.Row << ':' << f.Col << ": " << SeverityName(f.Severity) << ": "
            << f.Message << " [" << f.Rule << "]\n";
    }
}

// Only svError counts: findings of any other severity leave the result false, as does an empty
// list.
bool HasErrorFinding(const std::vector<TFinding>& findings) {
    return std::any_of(findings.begin(), findings.end(),
                       [](const TFinding& f) { return f.Severity == TSeverity::svError; });
}
