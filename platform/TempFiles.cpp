#include "TempFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "FileErrors.h"
#include "Files.h"

std::string GetTempDir() {
    const char* dir = std::getenv("TMPDIR");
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
    const auto millis = duration_cast<milliseconds>(when.time_since_epoch()).count() % 1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%02d%02d%02d%03d", local.tm_hour, local.tm_min,
                  local.tm_sec, static_cast<int>(millis));
    return dir + program + stamp + extension;
}

std::string MakeTempFileName(const std::string& extension) {
    return TempFileNameAt(GetTempDir(), ProgramBaseName(), std::chrono::system_clock::now(),
                          extension);
}

TTempFile::TTempFile(const std::string& extension) {
    const std::string dir = GetTempDir();
    const std::string program = ProgramBaseName();
    auto when = std::chrono::system_clock::now();
    // Another run (or an attacker's file or link) may hold the name: move on a millisecond.
    for (int attempt = 0; attempt < 1000; ++attempt) {
        FPath = TempFileNameAt(dir, program, when, extension);
        FFd = ::open(FPath.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (FFd >= 0) {
            return;
        }
        if (errno != EEXIST) {
            break;
        }
        when += std::chrono::milliseconds(1);
    }
    throw EFCreateError(FPath);
}

TTempFile::~TTempFile() {
    if (FFd >= 0) {
        ::close(FFd);
    }
    if (!FKeep) {
        ::unlink(FPath.c_str());
    }
}

void TTempFile::Write(std::string_view bytes) {
    if (::ftruncate(FFd, 0) != 0 || ::lseek(FFd, 0, SEEK_SET) != 0) {
        throw EFCreateError(FPath);
    }
    if (!WriteAllBytes(FFd, bytes)) {
        throw EFCreateError(FPath);
    }
}
