#pragma once

#include <memory>
#include <string>
#include <vector>

#include "BookReader.h"
#include "NumberFormat.h"

class TZipArchive;

// An Office Open XML workbook: the workbook, its relationships, shared strings, styles and the
// worksheets with their tables.
class TXlsxReader final : public TBookReader {
public:
    // name is for the messages.
    TXlsxReader(TZipArchive& zip, std::string name);
    ~TXlsxReader() override;

    std::vector<std::string> SheetNames() const override;
    int ActiveSheet() const override { return FActive; }
    TSheetGrid ReadSheet(int index) override;
    // The size the sheet records for itself (its dimension) when it does; else as read.
    std::pair<long long, long long> SheetSize(int index) override;

private:
    struct TSheet {
        std::string Name;
        std::string Part;
    };
    void ReadWorkbook();
    void ReadSharedStrings(const std::string& part);
    void ReadStyles(const std::string& part);
    // The shown text of a number in the style's format.
    std::string NumberText(double value, std::size_t style, TSheetGrid& grid);
    const TNumberFormat& Format(std::size_t style);

    TZipArchive& FZip;
    std::string FName;
    std::vector<TSheet> FSheets;
    int FActive = 0;
    TDateSystem FDates = TDateSystem::ds1900;
    std::vector<std::string> FShared;
    std::vector<int> FStyleFormats;  // by cell style: the number format id
    std::vector<std::pair<int, std::string>> FCustomFormats;
    std::vector<std::unique_ptr<TNumberFormat>> FFormats;  // by cell style, made when first used
    TNumberFormat FGeneral{"General"};
};
