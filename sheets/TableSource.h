#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "TableFiles.h"

// A file that is no table of any kind the program reads (an image, a PDF, an old Office file,
// an encrypted book, other binary bytes); the message says what it is and what to do.
class ENotTableFile : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The one rule that judges every input by its content, in the window and the converter alike:
// a zip goes to the book reader (which refuses a zip that is no .xlsx or .ods by name), known
// binary files are refused with ENotTableFile, bytes with zero bytes early in them (other than
// UTF-16 and UTF-32 text with its mark) with EUnknownEncoding, and only text goes on to be read as
// CSV or markup, as the name and then the text itself say (TableFileKind). bytes is the file's
// start at least; partial says it is only the start, which is then judged without its last, perhaps
// cut, line.
TTableFileKind JudgeTableBytes(const std::string& name, std::string_view bytes,
                               bool partial = false);

// JudgeTableBytes of a regular file's first bytes, for readers that stream the file later.
TTableFileKind JudgeTableFile(const std::string& path);
