#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "OutputPreferences.h"
#include "TableModel.h"

class TGridData;
class THeaderIds;
struct TGeneratedAttribute;
class TStream;

// One data row as the streaming writer takes it: what the tree chain reads of a grid row and
// its record.
struct TStreamRow {
    int GridRow = 0;  // where the row stands, for the messages
    TRowKind Kind = TRowKind::rkTbody;
    std::string_view ElementName;
    bool NewGroup = false;  // a tbody row that opens a group of its own
    std::span<const std::string_view> Texts;  // grid texts of the data columns
    std::span<TTableCell* const> Cells;       // at least one record per text; only read
    // Whether a later row is a tfoot row. Such a row's group may have to go before the first
    // tbody of the table that is open then, so until none can come the writer holds the open
    // table back in memory; with none ahead it streams.
    bool TfootAhead = false;
    // Set when every text that is not empty is well-formed UTF-8 and may be read
    // kTextReadAhead bytes past its end (the converter's lines lie in buffers with that room):
    // such texts are escaped in blocks of 16 bytes whatever their length.
    bool CheckedTexts = false;
};

inline constexpr std::size_t kTextReadAhead = 16;

// Throws EdomException ("Invalid character error.") when the tree chain would refuse the row:
// a block element name or, on a cell the row writes, an attribute name that is not an XML Name.
void CheckMarkupRow(const TStreamRow& row);

// Lays the indented markup out row by row, with no tree, into large chunks handed to a stream:
// the bytes the tree chain (build, indented copy, write) gives for the same rows. Characters
// that XML does not allow, and ill-formed UTF-8, are written as U+FFFD.
class TMarkupStreamWriter {
public:
    static constexpr std::size_t kChunkSize = 64 * 1024;

    // Writes "<body>" LF.
    TMarkupStreamWriter(const TOutputPreferences& preferences, TStream& stream);
    TMarkupStreamWriter(const TMarkupStreamWriter&) = delete;
    TMarkupStreamWriter& operator=(const TMarkupStreamWriter&) = delete;

    // The ids and headers headers/id puts behind the cells' own attributes; the plan must
    // outlive the writer. Without one the cells carry only their own.
    void SetHeaderIds(const THeaderIds* plan) { FHeaderIds = plan; }
    // Takes the next row; it must have passed CheckMarkupRow. After the stream has refused
    // bytes nothing more is written.
    void Row(const TStreamRow& row);
    // Row for a row of kind without a tfoot row ahead whose cells have no attributes, emphasis
    // or link, as a converted table's body rows: the texts (checked as TStreamRow::CheckedTexts
    // says), then empty cells up to columns. It is quicker for all it need not look at.
    void PlainRow(TRowKind kind, std::span<const std::string_view> texts, std::size_t columns,
                  bool checked);
    // The cells of PlainRow take their start tags from these records from here on, one a
    // column (td cells whose attributes differ by column only, as the body of a complex table
    // with headers/id); columns past them, and every column before this is called, "<td>".
    // DelimitedRow then takes no line.
    void SetPlainCells(std::span<TTableCell* const> cells);
    // PlainRow for the fields of a trimmed line of comma or tab text read the classic way (as
    // SplitLineInPlace reads it, which may change the line) with separator; the line is
    // well-formed UTF-8 and may be read kTextReadAhead bytes past its end. False, with nothing
    // written and the line as it was, when the line holds more than columns fields.
    bool DelimitedRow(TRowKind kind, std::span<char> line, char separator, std::size_t columns);
    // A row whose cells' texts come in pieces, for texts too long to hold, written as they
    // come: PlainRow's bytes for a tbody row of td cells, Row's for a thead or tbody row whose
    // cells all are like cell (th or td, with its attributes, no emphasis or link), no tfoot
    // row ahead. Each cell is PieceText for each piece of its text (a character cut by the end
    // of a piece is finished by the next), then EndPieceCell; a cell without text is empty.
    // EndPieceRow puts empty cells up to columns.
    void BeginPieceRow(TRowKind kind, const TTableCell& cell);
    void PieceText(std::string_view piece);
    void EndPieceCell();
    void EndPieceRow(std::size_t columns);
    // Ends the open table, writes "</body>" LF and hands over what is left. False when the
    // stream refused bytes at any point.
    bool Finish();

    // Characters XML does not allow that were written as U+FFFD so far.
    std::size_t Replaced() const { return FReplaced; }

private:
    struct TChunk {
        bool Tbody = false;
        std::string Bytes;
    };

    void SummaryRow(const TStreamRow& row);
    void CaptionRow(const TStreamRow& row);
    void GroupRow(const TStreamRow& row, const struct TRowPlacement& placement);
    // What a group row writes before its tr (the group's start tag when it opens one, the
    // indent), and where its line goes; then, after the line, what it lets out of the
    // table held back.
    std::string& OpenRowLine(TRowKind kind, const TRowPlacement& placement);
    void CloseRowLine(bool tfootAhead);
    // A plain row laid out in the row buffer: the place after its "<tr>", with room for cells
    // cells and textBytes of their texts escaped; empty cells; and the row's end, its
    // emptyCells empty cells from column firstEmpty on and "</tr>", moved to where its line
    // goes.
    char* BeginPlainRow(TRowKind kind, std::size_t textBytes, std::size_t cells);
    // Empty cells of the columns first, first + 1, … of a plain row.
    char* PutEmptyCells(char* p, std::size_t first, std::size_t count);
    std::string_view PlainStart(std::size_t column) const;
    void EndPlainRow(TRowKind kind, char* end, std::size_t firstEmpty, std::size_t emptyCells);
    // Of a row's empty cells, those laid out in the row buffer: all but very many, which go
    // to the output as they are written (PutManyEmptyCells), so that a short row padded to a
    // table of millions of columns takes no more memory than any other.
    static constexpr std::size_t kEmptyCellsInBuffer = 4096;
    static std::size_t InBuffer(std::size_t emptyCells) {
        return emptyCells <= kEmptyCellsInBuffer ? emptyCells : 0;
    }
    void PutManyEmptyCells(std::size_t first, std::size_t count);
    void BlockRow(const TStreamRow& row);

    void NewTable();
    void EndTable();
    // Moves the held start tag and children of the open table into the output.
    void ReleaseTable();
    void CloseGroup();
    // Where the next child of the open table goes: a held chunk or the output itself.
    std::string& TableChildTarget();
    std::string& GroupTarget();

    void AppendIndent(std::string& out, int depth);
    void AppendText(std::string& out, std::string_view text);
    void AppendAttributeValue(std::string& out, std::string_view value);
    void AppendAttributes(std::string& out, const class TAttributeSet& attributes);
    // The summary as the HTML profile writes it, inside the caption.
    void AppendSummaryDetails(std::string& out);
    void AppendCellStart(std::string& out, const TTableCell& cell,
                         const TGeneratedAttribute* generated);
    void AppendCell(std::string& out, std::string_view text, const TTableCell& cell,
                    const TGeneratedAttribute* generated);
    // The row's tr line when none of its cells has attributes, emphasis or a link (most rows
    // of a table); false, with nothing written, for any other row.
    bool AppendPlainRow(std::string& out, const TStreamRow& row);
    // A line of a caption or block element: "<name attributes>text</name>" LF.
    void AppendRowElement(std::string& out, int depth, std::string_view name,
                          const TStreamRow& row);
    void FlushIfFull();
    void Flush();

    const TOutputPreferences& FPreferences;
    TStream& FStream;
    std::vector<std::string> FIndents;  // by depth, already written as markup
    std::size_t FIndentUnitReplaced = 0;
    std::string FOut;
    std::unique_ptr<char[]> FRowBuffer;  // reused for every plain row
    std::size_t FRowCapacity = 0;
    std::string* FPlainTarget = nullptr;  // where the plain row being laid out goes
    std::vector<std::string_view> FLineFields;  // of a delimited line split apart
    std::string FEmptyCell;  // the filler of empty cells, escaped
    std::vector<std::string> FPlainStarts;  // by column, see SetPlainCells
    std::size_t FPlainStartsExtra = 0;      // their bytes together
    std::size_t FEmptyCellReplaced = 0;
    bool FFailed = false;
    std::size_t FReplaced = 0;
    const THeaderIds* FHeaderIds = nullptr;

    TRowKind FPrevious = TRowKind::rkBlock;
    bool FTableOpen = false;
    std::optional<std::string> FSummary;  // valid UTF-8, not yet escaped
    bool FStreaming = false;  // the start tag is out and children go straight to the output
    std::vector<TChunk> FChunks;
    int FGroup = -1;  // index in FChunks of the open group while held
    std::string_view FGroupName;  // of the open group; empty when none is open
    // HTML: the foot, held until the table ends; whether the open group is in it; and where
    // the first caption's end tag stands in the held chunks, for the summary's details.
    std::string FFoot;
    bool FInFoot = false;
    std::optional<std::pair<std::size_t, std::size_t>> FCaptionEnd;
    // The row written in pieces: its kind, its cells' tags, its cells so far, whether a cell is
    // open, and the start of a character the last piece cut.
    TRowKind FPieceKind = TRowKind::rkTbody;
    std::string FPieceStart;
    std::string_view FPieceEnd;
    std::size_t FPieceCells = 0;
    bool FPieceCellOpen = false;
    std::string FPieceCarry;
};

// Writes the markup of the whole table. Everything that makes the tree chain fail is looked
// for first, in the tree chain's order and with its exception, so a failure writes nothing.
// The model must hold a record for every cell of the grid. Returns false when the stream
// refused bytes; replaced, when given, receives the count of U+FFFD put in.
// With headerIds, the cells also get what that plan gives them (see THeaderIds).
bool WriteTableMarkup(const TGridData& grid, const TTableModel& model,
                      const TOutputPreferences& preferences, TStream& stream,
                      std::size_t* replaced = nullptr, const THeaderIds* headerIds = nullptr);
