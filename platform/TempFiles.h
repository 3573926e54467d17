#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "FileDescriptor.h"
#include "Files.h"

// $TMPDIR, else /tmp, always ending with "/".
std::string GetTempDir();

// dir + the program's name + the local time of when as hhnnsszzz + extension.
std::string TempFileNameAt(const std::string& dir, const std::string& program,
                           std::chrono::system_clock::time_point when,
                           const std::string& extension);

// A temporary file created exclusively (never an existing file or link), readable and
// writable by its owner only, and deleted when the object goes, unless Keep() was called; in a
// program that asked for RemoveTemporaryFilesOnSignals, also when a signal ends it.
class TTempFile {
public:
    // Takes TempFileNameAt(GetTempDir(), the program's name, now, extension) when that name is
    // free, else the same name with a random part before the extension. Throws EFCreateError when no file can be created.
    explicit TTempFile(const std::string& extension);
    TTempFile(const TTempFile&) = delete;
    TTempFile& operator=(const TTempFile&) = delete;
    ~TTempFile();

    const std::string& Path() const { return FPath; }
    // Writes bytes to the file from its start; throws EFCreateError on failure.
    void Write(std::string_view bytes);
    // The file stays on disk when the object goes.
    void Keep() {
        FKeep = true;
        if (FOnSignals) {
            FOnSignals->Release();
        }
    }

private:
    std::string FPath;
    TFileDescriptor FFile;
    std::optional<TTempPathGuard> FOnSignals;
    bool FKeep = false;
};
