#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "MarkupTree.h"

// Whether the document declares entities of its own (in its DOCTYPE). Expanding them is the
// way a few kilobytes become gigabytes; the HTML parser keeps them as text instead.
bool DeclaresEntities(std::string_view text);

// The document element of UTF-8 text read as XML by libxml2, copied into a neutral tree (cut at
// kMaxCopiedDepth); nullopt when the text is not well-formed, declares entities of its own or
// holds anything the HTML parser is to decide about. No DTD or network is ever loaded.
std::optional<TMarkupNode> ParseXml(const std::string& text);
