#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "OutputPreferences.h"
#include "RecoveryFormat.h"
#include "Stream.h"
#include "TableModel.h"

class TMarkupStreamWriter;

class TTableDocument;

// The recovery file of a document (see RecoveryFormat.h), with its origin.
std::string RecoveryMarkup(const TTableDocument& document, const TRecoveryOrigin& origin = {});

// The same bytes written a number of rows at a time, so that a window can keep a table of
// millions of cells between its events. The document must not change until the copy is whole;
// a caller whose document changed starts a new writer.
class TRecoveryMarkupWriter {
public:
    TRecoveryMarkupWriter(const TTableDocument& document, const TRecoveryOrigin& origin);
    ~TRecoveryMarkupWriter();
    TRecoveryMarkupWriter(const TRecoveryMarkupWriter&) = delete;
    TRecoveryMarkupWriter& operator=(const TRecoveryMarkupWriter&) = delete;

    // Writes up to rows more rows; true once the copy is whole. Throws EdomException for a row
    // the markup cannot hold.
    bool WriteRows(std::size_t rows);
    // The whole copy, once WriteRows said so.
    std::string TakeBytes();

private:
    const TTableDocument& FDocument;
    const TOutputPreferences FPreferences;
    TMemoryStream FStream;
    std::unique_ptr<TMarkupStreamWriter> FWriter;
    int FRow = 0;
    int FLastTfoot = -1;
    bool FFinished = false;
    std::vector<std::string_view> FTexts;
    std::vector<TTableCell*> FCells;
    std::vector<TTableCell> FCarried;  // FCells points into it
};
