#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "OutputPreferences.h"

// The headless converter: reads a table (a file or standard input), marks the first rows up as
// thead when asked, and writes the same bytes that saving from the program writes.
// args are the words after "--convert"; input comes from inFd when no file is named, markup
// goes to outFd as it is made unless --output names a file. Options not given take the values
// of stored. Returns 0 on success (a count of replaced characters may go to err); 1 with the
// message on err and nothing written to --output (a reader of outFd that went away ends the
// run with 1 and no message); 2 for a usage error, with the usage text on err.
// With cmCheck (`quillet --check`) nothing is converted: the findings of the accessibility
// check go to outFd, and the result is 1 when one of them is an error.
// --help or --version among the options prints the usage or the version to outFd instead and
// returns 0, whatever else the words say.
enum class TConverterMode { cmConvert, cmCheck };
int RunConverter(const std::vector<std::string>& args, int inFd, int outFd, std::ostream& err,
                 const TOutputPreferences& stored, TConverterMode mode = TConverterMode::cmConvert);

// The usage text of `quillet --convert` and `quillet --help`.
std::string ConverterUsage();

// Program entry for `quillet --convert …`, `quillet --check …` and `quillet --help`: reads the
// stored preferences (never writing the store) and runs the converter on the standard streams.
int RunConverterMain(int argc, char** argv);

// What both program entries answer without a window: the converter, the check, the help and
// the version. Returns the exit code, or nothing when the arguments are for the window.
std::optional<int> RunWithoutWindow(int argc, char** argv);
