/*
 * Names and creates temporary files for the program. GetTempDir and TempFileNameAt build a
 * time-stamped name. TTempFile creates that file exclusively and owns its descriptor. Each Write
 * replaces the file's contents, and the destructor unlinks the file unless Keep was called. A path
 * guard registered after creation handles removal when a signal ends the program.
 */
#include "TempFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>

#include "FileDescriptor.h"
#include "FileErrors.h"
#include "Files.h"

std::string GetTempDir() {
    const char* dir = std::getenv("TMPDIR");
    // An empty TMPDIR falls back to /tmp, so result always has a last character to check.
    std::string result = dir && *dir ? dir : "/tmp";
    if (result.back() != '/') {
        result += '/';
    }
    return result;
}

std::string TempFileNameAt(const std::string& dir, const std::string& program,
                           std::chrono::system_clock::time_point when,
                           const std::string& extension) {
    using namespace std::chrono;
    const std::time_t seconds = system_clock::to_time_t(when);
    // This is the millisecond within the second: 14:03:07.250 local time gives the stamp
    // "140307250".
    const auto millis = duration_cast<milliseconds>(when.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%02d%02d%02d%03d", local.tm_hour, local.tm_min,
                  local.tm_sec, static_cast<int>(millis));
    return dir + program + stamp + extension;
}

TTempFile::TTempFile(const std::string& extension) {
    const std::string dir = GetTempDir();
    const std::string program = ProgramBaseName();
    const std::string named = TempFileNameAt(dir, program, std::chrono::system_clock::now(), "");
    // The name of the moment when it is free. When another run, or a file or link planted by
    // someone sharing the folder, holds it, a name nobody can foresee: trying the following
    // milliseconds would let anyone who plants those names block every output.
    std::random_device random;
    // Attempt 0 is the bare time-stamped name. Later attempts add two random 32-bit values as 16
    // hex digits before the extension.
    const auto name = [&](int attempt) {
        std::string path = named;
        if (attempt > 0) {
            char suffix[24];
            std::snprintf(suffix, sizeof suffix, "-%08x%08x", random(), random());
            path += suffix;
        }
        return path + extension;
    };
    // O_EXCL with O_NOFOLLOW makes creation fail on any existing name, links included, and mode
    // 0600 limits access to the owner. FPath is set before open, so the thrown error names the
    // last name tried.
    const std::optional<std::string> path = TakeFreeName(name, [&](const std::string& candidate) {
        FPath = candidate;
        FFile.Reset(
            ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        return FFile.Valid();
    });
    if (!path) {
        throw EFCreateError(FPath);
    }
    // The signal guard is registered only once a file exists.
    FOnSignals.emplace(FPath);
}

TTempFile::~TTempFile() {
    FFile.Reset(-1);
    if (!FKeep) {
        ::unlink(FPath.c_str());
    }
}

void TTempFile::Write(std::string_view bytes) {
    // Truncating and rewinding first means a shorter write leaves no tail of an earlier one.
    if (::ftruncate(FFile.Get(), 0) != 0 || ::lseek(FFile.Get(), 0, SEEK_SET) != 0) {
        throw EFCreateError(FPath);
    }
    if (!WriteAllBytes(FFile.Get(), bytes)) {
        throw EFCreateError(FPath);
    }
}
