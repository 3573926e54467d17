#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "OutputPreferences.h"
#include "Stream.h"
#include "TableContent.h"

class TMarkupStreamWriter;

class TTableDocument;

// What a recovery file holds: the table's markup, written so that reading it back gives the same
// table (no empty-cell filler, row groups kept, no generated ids). A name the markup cannot hold
// yet (a block element or an attribute name still being typed) rides along in an attribute of
// the program's own, so that a table that cannot be saved yet can be recovered too.
// Where the table came from, kept beside it so that the offer to restore can name it and a
// restored table goes on being saved where it was.
struct TRecoveryOrigin {
    std::string FileName;      // the file it was opened from or last saved to; empty: none
    std::string SaveFileName;  // where 上書き保存 wrote it; empty: it asks for a name
    bool Clipboard = false;    // it came from the clipboard

    bool operator==(const TRecoveryOrigin&) const = default;
};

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
// The table of recovery markup, the carried names put back.
TTableContent ReadRecoveryMarkup(std::string_view bytes);
// The origin written with the markup; an empty origin for markup written without one.
TRecoveryOrigin ReadRecoveryOrigin(std::string_view bytes);
