#pragma once

#include <string>
#include <vector>

#include "ExportTable.h"

// A GitHub Flavored Markdown pipe table. Its header row is the last head row (an empty one when
// the table has no head, as the format asks for one); earlier head rows become the first rows
// under it. A caption is a paragraph before the table. In the cells "|" is written "\|", the
// characters Markdown would read as emphasis, code, links, HTML or entities are escaped with a
// backslash, and line breaks are "<br>". A table with spans is either the HTML table or has
// each span's text in every slot it covers; either way a note says so.
class TMarkdownWriter final : public TExportWriter {
public:
    TMarkdownWriter(TStream& stream, TMarkdownSpans spans);

    void BeginTable(const TExportTableInfo& info) override;
    void Row(const TExportRow& row) override;
    void EndTable() override;

private:
    void AppendPipeRow(const TExportRow& row);
    void AppendDelimiterRow();
    void AppendHtmlRow(const TExportRow& row);
    // The head rows held until the header row is known, and their parts.
    void ReleaseHead();

    TMarkdownSpans FSpans;
    TExportTableInfo FInfo;
    bool FHtml = false;
    bool FAnyTable = false;
    TExportRowPart FHtmlPart = TExportRowPart::epBody;
    bool FHtmlGroupOpen = false;
    bool FHeadWritten = false;
    std::vector<std::vector<std::string>> FHeadTexts;  // the held head rows, escaped
    std::vector<char> FRow;                            // reused for every row
};
