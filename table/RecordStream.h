#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "DelimitedReader.h"
#include "FileDescriptor.h"

// Where a TRecordStream puts the fields of a record as it reads them.
class TFieldSink {
public:
    virtual ~TFieldSink() = default;
    // More text of the current field (never empty); the field began with the first of it.
    virtual void Text(std::string_view piece) = 0;
    // The current field ends; one that got no text is an empty field.
    virtual void FieldEnd() = 0;
    // The record ends, after its last field. Only a record that had a field ends.
    virtual void RecordEnd() = 0;
};

// Reads one record of comma, tab or space text whose bytes come in pieces of any size, by the
// rules TRecordReader reads a record by (trimming, quotes the classic or the standard way, the
// runs of the space kind), and hands its fields to a sink as they come: for records too long
// to hold. Only the blank bytes at the end of what came so far are held back, as they are
// trimmed if the record ends with them; a run of them longer than kHeldInMemory goes to an
// unlinked temporary file, so memory stays bounded whatever the record holds.
class TRecordStream {
public:
    static constexpr std::size_t kHeldInMemory = 1024 * 1024;

    TRecordStream(TDelimiterKind kind, TCsvQuotes quotes, TFieldSink& sink);
    TRecordStream(const TRecordStream&) = delete;
    TRecordStream& operator=(const TRecordStream&) = delete;

    // Starts a record at the start of a line; the bytes it begins with are trimmed.
    void Begin();
    // Starts with the record a TRecordReader gathered so far (TakeOpenRecord), up to the line
    // end a quote keeps it open over.
    void BeginGathered(std::string_view gathered);
    // More bytes of the line the record is on.
    void Feed(std::string_view bytes);
    // The line ends. True when the record ends with it (always, read the classic way; read the
    // standard way, unless a quote is open, which takes the line end into the field as a line
    // feed).
    bool LineEnd();
    // The text ends inside the record: a quote left open runs to here.
    void Finish();

    // Whether the record has begun: something was left after trimming.
    bool Started() const { return FStarted; }
    std::size_t FieldCount() const { return FFields; }
    // What the record showed of its quotes: read the classic way, a quote directly after a
    // closing one (Doubled) and a quote open at the line end (OpenAtEnd); read the standard way,
    // OpenAtEnd is a quote never closed.
    TQuoteNotes Notes() const { return {FDoubled, FOpenAtEnd}; }

private:
    enum class TState : std::uint8_t { stFieldStart, stUnquoted, stQuoted, stClosed };

    bool IsBlank(char c) const;
    // Reads bytes that are known not to end the record.
    void Step(std::string_view bytes);
    void Hold(std::string_view bytes);
    // Reads the held bytes: something that is not blank follows them.
    void Release();
    void DropHeld();
    void End();

    TDelimiterKind FKind;
    char FSeparator;
    bool FSpaceRuns;
    bool FStandard;
    TFieldSink& FSink;
    TState FState = TState::stFieldStart;
    bool FAfterSeparator = false;  // the field start was reached by a separator
    bool FStarted = false;
    bool FFirstLine = true;  // no line end has been passed in the record
    bool FEnded = true;
    std::size_t FFields = 0;
    bool FDoubled = false;
    bool FOpenAtEnd = false;
    std::string FHeld;
    TFileDescriptor FSpill;  // the temporary file of a long run of held bytes
    bool FSpilled = false;   // it holds some
};
