#pragma once

#include <string>
#include <string_view>

// Writes every byte to the descriptor, going on after short writes and interruptions.
bool WriteAllBytes(int fd, std::string_view bytes);

// Reads a whole file; throws EFOpenError when it cannot be opened or read.
std::string ReadFileBytes(const std::string& path);

// A file that replaces path as a whole or not at all: the bytes go to a new file in the same
// folder (created exclusively, owner-only until it takes the target's permissions), which
// Commit renames over path. Without a Commit the new file is removed and path stays untouched.
class TAtomicFile {
public:
    // Throws EFCreateError when no file can be created beside path.
    explicit TAtomicFile(const std::string& path);
    TAtomicFile(const TAtomicFile&) = delete;
    TAtomicFile& operator=(const TAtomicFile&) = delete;
    ~TAtomicFile();

    // False once any write has failed.
    bool Write(std::string_view bytes);
    // Throws EFCreateError when a write failed or the file cannot be put in place.
    void Commit();

private:
    std::string FPath;
    std::string FTempPath;
    int FFd = -1;
    unsigned FMode = 0;
    bool FFailed = false;
};

// Replaces path with bytes so that readers see either the old file or the whole new one:
// the bytes go to a new file in the same folder, which is then renamed over path. On failure
// the target is untouched and EFCreateError is thrown.
void SaveFileAtomically(const std::string& path, std::string_view bytes);

// The program's own file name without folder and extension ("quillet").
std::string ProgramBaseName();
