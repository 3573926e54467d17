#pragma once

#include <stdexcept>
#include <string>

// A spreadsheet file that cannot be read as a table: the message names the file and says what
// it is and what to do about it.
class ESheetError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A book past one of the reading limits (a part or the whole too large when inflated, a part
// that inflates far beyond its compressed size, too many shared strings).
class ESheetLimit : public ESheetError {
public:
    using ESheetError::ESheetError;
};
