#pragma once

#include <string>
#include <vector>

#include "BookReader.h"

class TZipArchive;

// An OpenDocument spreadsheet: the tables of content.xml as they are shown (the paragraphs
// the program wrote for each cell), the active table from settings.xml. content.xml holds
// every table: the names are read only when asked for, so that reading the active table alone
// reads the part once.
class TOdsReader final : public TBookReader {
public:
    TOdsReader(TZipArchive& zip, std::string name);

    std::vector<std::string> SheetNames() const override;
    int ActiveSheet() const override;
    TSheetGrid ReadSheet(int index) override;
    TSheetGrid ReadActiveSheet() override;

private:
    // Reads content.xml: the table numbered wanted, or named wantedName when given, into grid;
    // without either, the names of all. Returns whether the table was found.
    bool ReadContent(int wanted, const std::string* wantedName, TSheetGrid* grid) const;
    void ReadNames() const;

    TZipArchive& FZip;
    std::string FName;
    std::string FActiveName;  // from settings.xml; empty when it does not say
    mutable std::vector<std::string> FNames;
    mutable bool FNamesRead = false;
    mutable int FActive = 0;
};
