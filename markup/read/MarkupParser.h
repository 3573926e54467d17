#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "MarkupDecoding.h"
#include "MarkupReader.h"
#include "MarkupTree.h"

// Which parser read a document.
enum class TMarkupSyntax : std::uint8_t {
    msXml,   // well-formed XML: element and attribute names keep their case
    msHtml,  // anything else, by the HTML5 parsing rules
};

struct TParsedMarkup {
    TMarkupNode DocumentElement;
    TMarkupSyntax Syntax = TMarkupSyntax::msXml;
};

// Decodes the bytes and parses them: as XML when they are well-formed (no DTD or network is
// ever loaded), else as HTML5 (implied tbody, unclosed cells, named entities). A clipboard
// header ("Version:…" before the markup) is skipped.
TParsedMarkup ParseMarkup(std::string_view bytes);

// ParseMarkup of text that is UTF-8 already, as the clipboard hands HTML over: a charset the
// markup declares is not applied again.
TParsedMarkup ParseMarkupText(std::string_view text);

// Whether parsed markup is Quillet's own: well-formed XML of the shape it writes.
TMarkupOrigin OriginOf(const TParsedMarkup& parsed);

// ReadMarkupTree of parsed markup, read as its origin asks.
TMarkupReadResult ReadParsedMarkup(const TParsedMarkup& parsed, const TMarkupReadOptions& options);

// Decoded text read as ReadMarkupText reads Quillet's own markup: fed to libxml2's push parser
// chunkSize bytes at a time, only the unit being read (a row, a caption) held as a tree.
// Nullopt when the text is not well-formed XML of the shape the program writes; ReadMarkup
// then reads it from a tree. Throws EMarkupLimit as ParseMarkupText does.
std::optional<TMarkupReadResult> StreamOwnMarkupText(std::string_view text,
                                                     const TMarkupReadOptions& options,
                                                     std::size_t chunkSize);

// ParseMarkup, then ReadParsedMarkup: the table content of markup bytes and what was left out.
// Read without the whole document as a tree: Quillet's own markup streamed
// (StreamOwnMarkupText), other HTML from gumbo's tree a unit at a time. Throws ETableTooLarge
// for a table the model cannot hold.
TMarkupReadResult ReadMarkup(std::string_view bytes, const TMarkupReadOptions& options);
TMarkupReadResult ReadMarkup(std::string_view bytes, std::string_view emptyCells);
// ReadMarkup of bytes the caller gives up: UTF-8 as it stands is read without a copy, and other
// bytes are let go of once decoded, so that a large file is not held twice.
TMarkupReadResult ReadOwnedMarkup(std::string bytes, const TMarkupReadOptions& options);
// The same for text that is UTF-8 already (ParseMarkupText).
TMarkupReadResult ReadMarkupText(std::string_view text, const TMarkupReadOptions& options);
