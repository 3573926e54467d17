#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>

#include "ControlStandIns.h"
#include "MarkupReader.h"

// What libxml2's push parser is fed at a time.
inline constexpr std::size_t kStreamChunk = 64 * 1024;

// Reads well-formed XML of the shape Quillet writes as libxml2's push parser meets it, chunkSize
// bytes at a time, giving a unit reader one row, caption or block element at a time: the
// document is never a tree. Whether the document is such XML is known only at its end;
// whatever says it is not stops the reading and gives nullopt, and the caller reads the
// document from a tree instead. passed(end), when given, says whether the text before end may
// be read; the reading stops at the first chunk it may not. Stand-ins are restored in what is
// read.
std::optional<TMarkupReadResult> StreamOwnXml(std::string_view text,
                                              const TControlStandIns& standIns,
                                              const TMarkupReadOptions& options,
                                              std::size_t chunkSize,
                                              const std::function<bool(std::size_t)>& passed =
                                                  nullptr);
