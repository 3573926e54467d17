#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "OutputPreferences.h"

// The headless converter: reads a table (a file or standard input), marks the first rows up as
// thead when asked, and writes the same bytes that saving from the program writes.
// args are the words after "--convert". Options not given take the values of stored.
// Returns 0 on success; 1 with the message on err and nothing written to --output; 2 for a
// usage error, with the usage text on err.
// With cmCheck (`quillet --check`) nothing is converted: the findings of the accessibility
// check go to out, and the result is 1 when one of them is an error.
enum class TConverterMode { cmConvert, cmCheck };
int RunConverter(const std::vector<std::string>& args, std::istream& in, std::ostream& out,
                 std::ostream& err, const TOutputPreferences& stored,
                 TConverterMode mode = TConverterMode::cmConvert);

// The usage text of `quillet --convert` and `quillet --help`.
std::string ConverterUsage();

// Program entry for `quillet --convert …`, `quillet --check …` and `quillet --help`: reads the
// stored preferences (never writing the store) and runs the converter on the standard streams.
int RunConverterMain(int argc, char** argv);
