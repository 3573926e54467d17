#pragma once

#include <string>
#include <string_view>

// Writes every byte to the descriptor, going on after short writes and interruptions.
bool WriteAllBytes(int fd, std::string_view bytes);

// Reads a whole file; throws EFOpenError when it cannot be opened or read.
std::string ReadFileBytes(const std::string& path);

// Replaces path with bytes so that readers see either the old file or the whole new one:
// the bytes go to a new file in the same folder, which is then renamed over path. On failure
// the target is untouched and EFCreateError is thrown.
void SaveFileAtomically(const std::string& path, std::string_view bytes);

// The program's own file name without folder and extension ("quillet").
std::string ProgramBaseName();
