#pragma once

#include <string>

#include "Dom.h"
#include "DomToXmlParser.h"
#include "OutputPreferences.h"

class TStream;
class TTableDocument;

// Delivers the markup of the table. The streaming writer writes it, except with headers/id on:
// the ids are planned over the whole output, which the tree chain (build the tree, indent a
// copy of it, write the copy) lays out first. Without headers/id both give the same bytes. Holds the chain's document factory and writer for the program's
// whole run; a run of the chain releases both of its documents when it ends.
class TMarkupWriter {
public:
    TMarkupWriter();

    // Appends "<body>" LF, each table and block element indented by one unit and followed by
    // LF, then "</body>" LF, as UTF-8. Whatever would fail is found before the first byte is
    // written, so a failure writes nothing. Returns false when the stream refused bytes.
    bool WriteMarkup(const TTableDocument& table, const TOutputPreferences& preferences,
                     TStream& stream);
    // The same bytes through the tree chain.
    bool WriteMarkupTree(const TTableDocument& table, const TOutputPreferences& preferences,
                         TStream& stream);
    // The markup bytes as WriteMarkup writes them.
    std::string MarkupBytes(const TTableDocument& table, const TOutputPreferences& preferences);
    // The markup passed through a temporary file: lines re-joined with CR LF and the tags
    // "<body>" and "</body>" removed. The temporary file is gone afterwards.
    std::string GetMarkupText(const TTableDocument& table, const TOutputPreferences& preferences);
    // What a file saved under path holds: the markup bytes, inside the page that the document
    // preference asks for (titled by the first caption or by path's name).
    std::string DocumentBytes(const TTableDocument& table, const TOutputPreferences& preferences,
                              const std::string& path);
    // Saves DocumentBytes under path, replacing a file as a whole or not at all.
    void SaveMarkup(const TTableDocument& table, const TOutputPreferences& preferences,
                    const std::string& path);

    const TDomImplementation& DomImplementation() const { return DomImplementation1; }

private:
    TDomImplementation DomImplementation1;
    TDomToXmlParser DomToXmlParser1;
};

// The lines of text, split at CR LF, lone CR or lone LF, each followed by CR LF.
std::string JoinLinesCrLf(std::string_view text);
