#pragma once

#include <string>

#include "ExportTable.h"

// A LaTeX table float: a booktabs tabular (\toprule, \midrule after the head and before the
// foot, \bottomrule), spans as \multicolumn and \multirow, line breaks in \makecell, the ten
// special characters escaped, the caption with a label tab:quillet-N. As a whole document,
// the preamble asks for the packages the tables use (booktabs always; multirow and makecell
// when used); as a fragment, a note names the packages beyond booktabs. A whole document is
// held until the run ends, for its preamble comes first.
class TLatexWriter final : public TExportWriter {
public:
    TLatexWriter(TStream& stream, bool document, bool boldHeaders);

    void BeginTable(const TExportTableInfo& info) override;
    void Row(const TExportRow& row) override;
    void EndTable() override;

    // The text with the special characters escaped and line breaks kept as LF.
    static std::string Escaped(std::string_view text);

private:
    void EndRun() override;
    std::string& Target() { return FDocument ? FBody : Out(); }
    void AppendCell(std::string& out, const TExportSlot& slot);

    bool FDocument;
    bool FBoldHeaders;
    std::string FBody;  // the document's tables, held for the preamble
    int FColumns = 1;
    bool FInHead = false;
    bool FInFoot = false;
    bool FRowsWritten = false;
    bool FUsesMultirow = false;
    bool FUsesMakecell = false;
};
