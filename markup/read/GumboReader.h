#pragma once

#include <string>

#include "ControlStandIns.h"
#include "MarkupReader.h"
#include "MarkupTree.h"

// UTF-8 text parsed by gumbo, the HTML5 parsing rules (implied tbody, unclosed cells, named
// entities), copied whole into a neutral tree cut at kMaxCopiedDepth: the document's root.
TMarkupNode ParseHtml(const std::string& text);

// The same document read without a copy of the whole: what stands around the tables is copied
// an element at a time, a table a row at a time, so that the neutral tree of the whole document
// never joins gumbo's. Gives what ReadMarkupTree gives of ParseHtml's copy with the stand-ins
// restored.
TMarkupReadResult ReadHtml(const std::string& text, const TControlStandIns& standIns,
                           const TMarkupReadOptions& options);
