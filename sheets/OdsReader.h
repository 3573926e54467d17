#pragma once

#include <string>
#include <vector>

#include "BookReader.h"

class TZipArchive;

// An OpenDocument spreadsheet: the tables of content.xml as they are shown (the paragraphs
// the program wrote for each cell), the active table from settings.xml.
class TOdsReader final : public TBookReader {
public:
    TOdsReader(TZipArchive& zip, std::string name);

    std::vector<std::string> SheetNames() const override { return FNames; }
    int ActiveSheet() const override { return FActive; }
    TSheetGrid ReadSheet(int index) override;

private:
    // Reads content.xml; the table numbered wanted into grid (none when wanted is -1).
    void ReadContent(int wanted, TSheetGrid* grid);

    TZipArchive& FZip;
    std::string FName;
    std::vector<std::string> FNames;
    int FActive = 0;
};
