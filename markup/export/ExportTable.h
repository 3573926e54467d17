#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ExportFormat.h"

class TStream;

// Where a slot row of a table stands.
enum class TExportRowPart : std::uint8_t { epHead, epBody, epFoot };

// The horizontal alignment a column's cells share, when they all say the same.
enum class TColumnAlign : std::uint8_t { caNone, caLeft, caCenter, caRight };

// One slot of the table's grid as the writers see it. A span gives its text to every slot it
// covers; the first slot holds it, the others are Covered.
struct TExportSlot {
    std::string_view Text;    // line breaks are LF
    bool Header = false;      // a th cell
    bool Covered = false;     // a slot of a span other than its first
    bool FirstColumn = true;  // of the span's columns, the first (whatever its row)
    bool FirstRow = true;     // of the span's rows, the first
    int Width = 1;            // the span's columns and rows
    int Height = 1;
    // The cell's column headers, outermost first, joined with " / "; empty when it has none.
    std::string_view Key;
};

// How far past its end a text of a row marked ReadAhead may be read.
inline constexpr std::size_t kExportReadAhead = 16;

struct TExportRow {
    TExportRowPart Part = TExportRowPart::epBody;
    std::span<const TExportSlot> Slots;  // as many as the table's columns
    // Every text may be read kExportReadAhead bytes past its end (the converter's lines lie in
    // buffers with that room): a writer may then scan and copy texts in blocks.
    bool ReadAhead = false;
};

struct TExportTableInfo {
    int Number = 1;  // 1 for the first table written
    int Columns = 1;
    std::string Caption;              // empty for none
    bool Spans = false;               // some cell spans more than one slot
    int HeadRows = 0;                 // the rows of the head, which come first
    bool Keys = false;                // some cell has column headers
    std::vector<TColumnAlign> Align;  // by column; empty when none is known
};

// Writes tables in one format, row by row, into a stream in large chunks. A run is any
// number of tables, each BeginTable, its rows, EndTable, then Finish.
class TExportWriter {
public:
    static constexpr std::size_t kChunkSize = 64 * 1024;

    explicit TExportWriter(TStream& stream) : FStream(stream) {}
    TExportWriter(const TExportWriter&) = delete;
    TExportWriter& operator=(const TExportWriter&) = delete;
    virtual ~TExportWriter() = default;

    // How many tables the run holds, when it is known before the first (1 unless told).
    void SetTableCount(int tables) { FTableCount = tables; }
    virtual void BeginTable(const TExportTableInfo& info) = 0;
    virtual void Row(const TExportRow& row) = 0;
    virtual void EndTable() = 0;
    // Writes what is left; false when the stream refused bytes at any point.
    bool Finish();

    // What the reader of the output should know about it (a span that a format could not keep,
    // a choice made for it), one sentence each, in the order they came up.
    const std::vector<std::string>& Notes() const { return FNotes; }

protected:
    // The end of the run, before the last bytes go out.
    virtual void EndRun() {}
    std::string& Out() { return FOut; }
    int TableCount() const { return FTableCount; }
    // Hands the bytes so far to the stream when they fill a chunk.
    void FlushIfFull();
    // Adds the note unless it was made already.
    void Note(std::string note);

private:
    void Flush();

    TStream& FStream;
    std::string FOut;
    bool FFailed = false;
    int FTableCount = 1;
    std::vector<std::string> FNotes;
};

// The writer of format (not the markup, which has writers of its own).
std::unique_ptr<TExportWriter> MakeExportWriter(TExportFormat format, const TExportOptions& options,
                                                TStream& stream);
